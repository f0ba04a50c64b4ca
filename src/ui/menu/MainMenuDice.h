#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

class DiceCollection;
class DieLooks;
class Entity;
class PlayerDataInterface;

// The six dice on the main menu, its children, in the looks of the player's play dice; they follow
// every save of the player data.
class MainMenuDice : public Component {
public:
    PlayerDataInterface* playerDataInterface = nullptr;
    const DiceCollection* allCollectibleDice = nullptr;
    DieLooks* dieLooks = nullptr;

    void UpdateMainMenuDice();
    const std::vector<Entity*>& Dice() const { return mainMenuDice; }

protected:
    void Start() override;

private:
    std::vector<Entity*> mainMenuDice;
    ScopedListener didSaveListener_;
};

}  // namespace sixdice
