/*
 * Counts events per minute in a ring of slots, chosen by minute number modulo kMinutes. Each slot
 * records its minute, so old counts are reset on the next write and skipped on reading.
 */
#include "matchmaker/ActivityLog.h"

namespace sixdice::services {

PastActivity& ActivityLog::Bucket(std::int64_t nowMs) {
    const std::int64_t minute = nowMs / 60000;
    Minute& slot = minutes_[static_cast<std::size_t>(minute % kMinutes)];
    if (slot.minute != minute) {
        slot = Minute{minute, {}};
    }
    return slot.counts;
}

PastActivity ActivityLog::Last(int minutes, std::int64_t nowMs) const {
    const std::int64_t current = nowMs / 60000;
    PastActivity sum;
    for (const Minute& slot : minutes_) {
        // Last(10) at minute 1000 sums minutes 991 to 1000, the current one included.
        if (slot.minute > current - minutes && slot.minute <= current) {
            sum.players += slot.counts.players;
            sum.gamesPlayed += slot.counts.gamesPlayed;
        }
    }
    return sum;
}

}  // namespace sixdice::services
