#pragma once

#include "ui/menus/MultiplayerPageBuilder.h"

namespace sixdice {

class EnvironmentStore;
class InternetGameUIManager;
class MultiplayerGameFoundPage;
class MyMatchMaker;
class TokenManager;

// The found-match page of an internet search: Ready and Cancel, then a waiting or joining text.
struct GameFoundScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    MultiplayerGameFoundPage* controller = nullptr;
    widgets::ButtonParts ready;
    widgets::ButtonParts cancel;
};

// The multiplayer page's internet tab, put first in the row of tabs.
struct InternetScreen {
    widgets::ButtonParts tab;
    Entity* panel = nullptr;
    InternetGameUIManager* controller = nullptr;
    widgets::ButtonParts play;
    widgets::ButtonParts cancel;
    widgets::ButtonParts watchAd;
    ui2d::TextLabel* status = nullptr;
    ui2d::TextLabel* tokens = nullptr;
    GameFoundScreen gameFound;
};

// Adds the internet tab to a built multiplayer page, and the found-match page beside it.
InternetScreen BuildInternetPanel(MultiplayerScreen& multiplayer, Entity& pagesLayer,
                                  MyMatchMaker& matchMaker, EnvironmentStore* environment,
                                  TokenManager* tokens);

}  // namespace sixdice
