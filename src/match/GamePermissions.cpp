/*
 * Decides whether a die may be selected by testing the current game's turn state and the dice
 * player's own flags, and changes neither.
 */
#include "match/GamePermissions.h"

#include "match/DicePlayer.h"
#include "match/GameHandler.h"

namespace sixdice {

bool GamePermissions::CanClickDie(const DicePlayer& dicePlayer, int dieIndex) {
    const GameHandler* handler = GameHandler::singleton;
    // The index is checked here because the last test below reads locked at that position.
    if (handler == nullptr || !handler->gameInProgress || dieIndex < 0 ||
        dieIndex >= static_cast<int>(dicePlayer.locked.size())) {
        return false;
    }
    return dicePlayer.playerType.Get() == handler->gameStateStruct.currentPlayerTurn &&
           !dicePlayer.diceRolling && !dicePlayer.passing &&
           !dicePlayer.locked[static_cast<size_t>(dieIndex)];
}

}  // namespace sixdice
