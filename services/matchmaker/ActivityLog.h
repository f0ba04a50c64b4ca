#pragma once

#include "matchmaker/MatchStore.h"

#include <array>
#include <cstdint>

namespace sixdice::services {

// Searches started and games begun, per minute over the last twelve hours.
class ActivityLog {
public:
    void CountSearch(std::int64_t nowMs) { Bucket(nowMs).players += 1; }
    void CountGame(std::int64_t nowMs) { Bucket(nowMs).gamesPlayed += 1; }
    PastActivity Last(int minutes, std::int64_t nowMs) const;

private:
    static constexpr int kMinutes = 12 * 60;
    struct Minute {
        std::int64_t minute = -1;
        PastActivity counts;
    };
    PastActivity& Bucket(std::int64_t nowMs);

    std::array<Minute, kMinutes> minutes_{};
};

}  // namespace sixdice::services
