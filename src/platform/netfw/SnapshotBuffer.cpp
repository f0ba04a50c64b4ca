/*
 * Holds poses in strictly rising time order and blends the two around a requested time, while a
 * separate clock tracks how far local time runs ahead of the host's. Sample and DropBefore both
 * rely on the order that Add enforces.
 */
#include "platform/netfw/SnapshotBuffer.h"

#include <cmath>

namespace sixdice {

bool SnapshotBuffer::Add(const PoseSample& sample) {
    if (!samples_.empty() && sample.time <= samples_.back().time) {
        return false;
    }
    samples_.push_back(sample);
    while (samples_.size() > CAPACITY) {
        samples_.pop_front();
    }
    return true;
}

std::optional<PoseSample> SnapshotBuffer::Sample(double time) const {
    if (samples_.empty()) {
        return std::nullopt;
    }
    if (time <= samples_.front().time) {
        return samples_.front();
    }
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const PoseSample& later = samples_[i];
        if (time < later.time) {
            const PoseSample& earlier = samples_[i - 1];
            // Strictly rising times keep the divisor above zero. Samples at 1.0 and 1.2 asked for
            // 1.05 give t = 0.25.
            const auto t = static_cast<float>((time - earlier.time) / (later.time - earlier.time));
            // A blended pose leaves atRest false, even between two resting samples.
            PoseSample pose;
            pose.time = time;
            pose.position = glm::mix(earlier.position, later.position, t);
            pose.rotation = glm::slerp(earlier.rotation, later.rotation, t);
            return pose;
        }
    }
    return samples_.back();
}

void SnapshotBuffer::DropBefore(double time) {
    // Keep the last sample at or before `time`: it is the start of the current stretch.
    while (samples_.size() >= 2 && samples_[1].time <= time) {
        samples_.pop_front();
    }
}

void HostClock::Observe(double hostTime, double localTime) {
    const double offset = localTime - hostTime;
    if (!known_ || std::abs(offset - offset_) > RESYNC_SECONDS) {
        offset_ = offset;
        known_ = true;
        return;
    }
    // Moves a twentieth of the way: from 2.0, an observed 2.1 gives 2.005.
    offset_ += (offset - offset_) * SMOOTHING;
}

}  // namespace sixdice
