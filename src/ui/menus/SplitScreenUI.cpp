/*
 * Passes a click on the start button to the game creator singleton, or logs an error when there is
 * none.
 */
#include "ui/menus/SplitScreenUI.h"

#include "match/GameCreator.h"
#include "platform/core/Log.h"

namespace sixdice {

void SplitScreenUI::HandleCreateButtonClick() {
    if (GameCreator::singleton == nullptr) {
        Log::Error("SplitScreenUI: no game creator to start a split-screen game");
        return;
    }
    GameCreator::singleton->StartSplitScreenGame();
}

}  // namespace sixdice
