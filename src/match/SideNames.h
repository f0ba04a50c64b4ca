#pragma once

#include <string>

#include "rules/GameOptions.h"

namespace sixdice {

// How a device names the two sides: its own person is "You", the other "Computer" or "Opponent";
// two people sharing the device are "Player 1" (the `Player` side) and "Player 2".
class SideNames {
public:
    static std::string Of(const GameOptions& options, PlayerType localSide, PlayerType side);
    // "Your turn", "Computer's turn", "Player 2's turn".
    static std::string TurnOf(const GameOptions& options, PlayerType localSide, PlayerType side);
    static std::string SplitScreenName(PlayerType side);
};

}  // namespace sixdice
