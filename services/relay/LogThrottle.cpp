/*
 * Adds up events and hands over the sum once an interval has passed since the last line; the first
 * needs no wait.
 */
#include "relay/LogThrottle.h"

#include <utility>

namespace sixdice::services {

std::uint64_t LogThrottle::Count(std::int64_t nowMs, std::uint64_t count) {
    pending_ += count;
    return Due(nowMs);
}

std::uint64_t LogThrottle::Due(std::int64_t nowMs) {
    if (pending_ == 0 || (wrote_ && nowMs - lastLineMs_ < intervalMs_)) {
        return 0;
    }
    wrote_ = true;
    lastLineMs_ = nowMs;
    return std::exchange(pending_, 0);
}

}  // namespace sixdice::services
