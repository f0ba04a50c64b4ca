#pragma once

#include <chrono>

namespace sixdice {

// Real time in seconds, as the scene sees it. The scene asks once per frame.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
    // Called by the scene at the start of every frame, before Now().
    virtual void OnFrame() {}
};

class SystemClock final : public Clock {
public:
    SystemClock() : start_(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Time moves only when told: by a fixed step every frame, by Advance(), or both. Tests and the
// simulator run on it, so a whole game runs faster than real time and replays the same way.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double frameStep = 0.0) : frameStep_(frameStep) {}
    double Now() const override { return now_; }
    void OnFrame() override { now_ += frameStep_; }
    void Advance(double seconds) { now_ += seconds; }
    double FrameStep() const { return frameStep_; }
    void SetFrameStep(double seconds) { frameStep_ = seconds; }

private:
    double now_ = 0.0;
    double frameStep_;
};

}  // namespace sixdice
