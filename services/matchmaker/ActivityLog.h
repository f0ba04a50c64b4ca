#pragma once

#include "matchmaker/MatchStore.h"

#include <array>
#include <cstdint>

namespace sixdice::services {

// Distinct players who searched and games begun, per minute over the last twelve hours. A player counts in
// the minute of its latest search only, so that a sum over minutes counts each player once.
class ActivityLog {
public:
    static constexpr std::int64_t kNever = -1;

    // Moves the player's count from the minute it was last counted in (kNever: not yet) to the current one;
    // returns the current minute, to be handed back next time.
    std::int64_t CountPlayer(std::int64_t countedMinute, std::int64_t nowMs);
    void CountGame(std::int64_t nowMs) { Bucket(nowMs / 60000).gamesPlayed += 1; }
    PastActivity Last(int minutes, std::int64_t nowMs) const;

private:
    static constexpr int kMinutes = 12 * 60;
    struct Minute {
        std::int64_t minute = -1;
        PastActivity counts;
    };
    PastActivity& Bucket(std::int64_t minute);

    std::array<Minute, kMinutes> minutes_{};
};

}  // namespace sixdice::services
