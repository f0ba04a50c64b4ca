/*
 * Ends a running game by overwriting both banked totals in the handler's state and then making it
 * pass; without a game in progress, or when not the server, it logs a warning and changes nothing.
 */
#include "ui/dev/DevInGameActions.h"

#include "match/GameHandler.h"
#include "platform/core/Log.h"

namespace sixdice {

void DevInGameActions::TriggerWin() {
    EndWith(WINNING_BANK, 0);
}

void DevInGameActions::TriggerLoss() {
    EndWith(0, WINNING_BANK);
}

void DevInGameActions::EndWith(int playerBanked, int opponentBanked) {
    GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || !handler->gameInProgress || !handler->IsServer()) {
        Log::Warning("DevInGameActions: no game on this host to end");
        return;
    }
    handler->gameStateStruct.playerPoints.bankedPoints = playerBanked;
    handler->gameStateStruct.opponentPoints.bankedPoints = opponentBanked;
    handler->PlayerDidPass();
}

}  // namespace sixdice
