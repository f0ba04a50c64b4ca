#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;
class PauseMenuController;

// The pause page: a card that slides up from below the screen with resume, restart, settings and
// concede. Restart is enabled per game by the controller.
struct PauseMenu {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    PauseMenuController* controller = nullptr;
    widgets::ButtonParts resume;
    widgets::ButtonParts restart;
    widgets::ButtonParts settings;
    widgets::ButtonParts concede;
};

PauseMenu BuildPauseMenu(Entity& pagesLayer);

}  // namespace sixdice
