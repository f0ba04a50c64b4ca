/*
 * Dresses the menu's six child dice in the player's chosen play dice, once at start and again
 * after each save. The children are collected in Start, so an update before that finds no dice and
 * does nothing.
 */
#include "ui/menu/MainMenuDice.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "ui/menu/DieLooks.h"

namespace sixdice {

void MainMenuDice::Start() {
    mainMenuDice = GetEntity().Children();
    if (mainMenuDice.size() != 6) {
        Log::Error("There aren't exactly 6 Main-Menu dice.");
        return;
    }
    if (playerDataInterface == nullptr || allCollectibleDice == nullptr || dieLooks == nullptr) {
        Log::Error("MainMenuDice: the player data, catalogue or die looks are not set");
        return;
    }
    // The subscription is kept in a member because it has to outlast Start. It is made after the
    // checks, so a badly set up menu logs its error once and doesn't listen for saves.
    didSaveListener_ =
        ScopedListener(playerDataInterface->m_PlayerDataDidSave, [this] { UpdateMainMenuDice(); });
    UpdateMainMenuDice();
}

void MainMenuDice::UpdateMainMenuDice() {
    if (mainMenuDice.size() != 6 || playerDataInterface == nullptr || allCollectibleDice == nullptr ||
        dieLooks == nullptr) {
        return;
    }
    const PlayerData record = playerDataInterface->Load(false);
    const std::vector<const CollectibleDie*> playDice = record.GetPlayDice(*allCollectibleDice);
    // Child i wears play die i. The loop stops at the shorter list, so with fewer than six play
    // dice the remaining children keep their present look.
    for (size_t i = 0; i < mainMenuDice.size() && i < playDice.size(); ++i) {
        dieLooks->Apply(*mainMenuDice[i], *playDice[i]);
    }
}

}  // namespace sixdice
