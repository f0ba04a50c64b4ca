#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/core/Math.h"

namespace sixdice {

struct PoseSample {
    double time = 0.0;  // on the host's clock, seconds
    Vec3 position{0.0f};
    Quat rotation = IdentityQuat();
    bool atRest = false;
};

// A client's recent poses of one body, oldest first, sampled a little in the past so that there is
// nearly always a later pose to move towards.
class SnapshotBuffer {
public:
    // Enough for a second of snapshots; older ones are never sampled again.
    static constexpr std::size_t CAPACITY = 32;

    // False, keeping nothing, for a sample not newer than the newest held: an unreliable snapshot
    // overtaken by a later one, or by the reliable final pose.
    bool Add(const PoseSample& sample);
    // Between the two samples around `time`, or the nearest end outside them; null when empty.
    std::optional<PoseSample> Sample(double time) const;
    // Forgets what sampling at `time` or later no longer needs.
    void DropBefore(double time);

    const PoseSample* Newest() const { return samples_.empty() ? nullptr : &samples_.back(); }
    std::size_t Size() const { return samples_.size(); }

private:
    std::deque<PoseSample> samples_;
};

// The host's clock as a client estimates it from the send times that snapshots carry. Follows the
// one-way delay slowly, so network jitter does not make bodies stutter, and jumps after a long hitch.
class HostClock {
public:
    static constexpr double RESYNC_SECONDS = 0.5;
    static constexpr double SMOOTHING = 0.05;

    void Observe(double hostTime, double localTime);
    bool Known() const { return known_; }
    double HostTime(double localTime) const { return localTime - offset_; }

private:
    bool known_ = false;
    double offset_ = 0.0;
};

}  // namespace sixdice
