#pragma once

#include <string>

namespace sixdice {

// One die of a player's collection. Quantity 1..6; -1 marks the default die, owned without limit.
struct PlayerCollectedDie {
    static constexpr int DEFAULT_DIE_QUANTITY = -1;
    static constexpr int MAX_QUANTITY = 6;

    PlayerCollectedDie() = default;
    PlayerCollectedDie(std::string id, int count) : dieId(std::move(id)), quantity(count) {}

    std::string dieId;
    int quantity = 0;

    friend bool operator==(const PlayerCollectedDie&, const PlayerCollectedDie&) = default;
};

}  // namespace sixdice
