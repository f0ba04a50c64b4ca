#pragma once

namespace sixdice {

class DicePlayer;

class GamePermissions {
public:
    // The game runs, the dice player is on turn, its dice rest, it is not passing and that die was not set
    // aside earlier.
    static bool CanClickDie(const DicePlayer& dicePlayer, int dieIndex);
};

}  // namespace sixdice
