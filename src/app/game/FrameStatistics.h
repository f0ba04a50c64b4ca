#pragma once

#include <string>
#include <vector>

namespace sixdice::game {

// Per-frame timings of a run, reported as medians and 99th percentiles.
class FrameStatistics {
public:
    void Add(double frameMs, double updateMs, double renderMs);
    size_t Frames() const { return frame_.size(); }
    void SetGamesFinished(int games) { gamesFinished_ = games; }
    // From the process's start to the end of the first frame's swap, and that frame alone.
    void SetFirstFrame(double startupMs, double firstFrameMs);
    // {"frames":n,"frameMs":{"p50":a,"p99":b},"updateMs":{...},"renderMs":{...},"gamesFinished":g,
    //  "startupMs":s,"firstFrameMs":f}; the last two only once a frame has been shown.
    std::string ToJson() const;
    // Nearest-rank percentile; 0 for no samples.
    static double Percentile(std::vector<double> samples, double percent);

private:
    std::vector<double> frame_;
    std::vector<double> update_;
    std::vector<double> render_;
    int gamesFinished_ = 0;
    double startupMs_ = -1.0;
    double firstFrameMs_ = -1.0;
};

}  // namespace sixdice::game
