#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;
class PauseMenuController;

// The pause page: a card that slides up from below the screen with resume, restart, settings and
// concede, and how to play. Restart is enabled per game by the controller.
struct PauseMenu {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    PauseMenuController* controller = nullptr;
    widgets::ButtonParts resume;
    widgets::ButtonParts restart;
    widgets::ButtonParts settings;
    // Its reaction is the app's: the rules page lives outside the in-game interface.
    widgets::ButtonParts howToPlay;
    widgets::ButtonParts concede;
};

PauseMenu BuildPauseMenu(Entity& pagesLayer);

}  // namespace sixdice
