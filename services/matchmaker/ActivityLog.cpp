/*
 * Counts activity per minute in a ring, where a minute's slot is its number modulo kMinutes. A
 * slot is cleared only when another minute lands on it, so the stored minute is compared before
 * its counts are used.
 */
#include "matchmaker/ActivityLog.h"

namespace sixdice::services {

PastActivity& ActivityLog::Bucket(std::int64_t minute) {
    Minute& slot = minutes_[static_cast<std::size_t>(minute % kMinutes)];
    if (slot.minute != minute) {
        slot = Minute{minute, {}};
    }
    return slot.counts;
}

// Returns the minute for the caller to pass in next time, so a player counts once, in the latest
// minute.
std::int64_t ActivityLog::CountPlayer(std::int64_t countedMinute, std::int64_t nowMs) {
    const std::int64_t minute = nowMs / 60000;
    if (countedMinute == minute) {
        return minute;
    }
    if (countedMinute != kNever) {
        // A minute older than the log has already been overwritten: nothing of it is left to take back.
        Minute& old = minutes_[static_cast<std::size_t>(countedMinute % kMinutes)];
        if (old.minute == countedMinute && old.counts.players > 0) {
            old.counts.players -= 1;
        }
    }
    Bucket(minute).players += 1;
    return minute;
}

PastActivity ActivityLog::Last(int minutes, std::int64_t nowMs) const {
    const std::int64_t current = nowMs / 60000;
    PastActivity sum;
    for (const Minute& slot : minutes_) {
        // With current 100 and minutes 5 this takes 96 to 100.
        if (slot.minute > current - minutes && slot.minute <= current) {
            sum.players += slot.counts.players;
            sum.gamesPlayed += slot.counts.gamesPlayed;
        }
    }
    return sum;
}

}  // namespace sixdice::services
