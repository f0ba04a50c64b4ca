#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class Entity;
class GameDisconnectedUI;

// The connection-lost card with its way back to the main menu.
struct GameDisconnectedScreen {
    GameDisconnectedUI* ui = nullptr;
    Entity* screen = nullptr;
    widgets::ButtonParts exit;
};

GameDisconnectedScreen BuildGameDisconnected(Entity& overlaysLayer);

}  // namespace sixdice
