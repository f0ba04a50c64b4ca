/*
 * Builds the side names and turn captions shown on a device, from the game type, the opponent and
 * the local side.
 */
#include "match/SideNames.h"

namespace sixdice {

std::string SideNames::SplitScreenName(PlayerType side) {
    return side == PlayerType::Player ? "Player 1" : "Player 2";
}

std::string SideNames::Of(const GameOptions& options, PlayerType localSide, PlayerType side) {
    // Tested first, since neither person sharing a device is "You"; localSide plays no part then.
    if (options.gameType == GameType::SplitScreen) {
        return SplitScreenName(side);
    }
    if (side == localSide) {
        return "You";
    }
    return options.againstAI ? "Computer" : "Opponent";
}

std::string SideNames::TurnOf(const GameOptions& options, PlayerType localSide, PlayerType side) {
    const std::string name = Of(options, localSide, side);
    return name == "You" ? "Your turn" : name + "'s turn";
}

}  // namespace sixdice
