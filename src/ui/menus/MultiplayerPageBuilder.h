#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;
class ILocalMatchMaker;
class LanGameUIManager;
class LookingForGamePage;
class MultiplayerPageTabManager;
class SplitScreenUI;
class TextField;

// The waiting page of LAN play: a title, a row of dice and a cancel button.
struct LookingForGameScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    LookingForGamePage* controller = nullptr;
    widgets::ButtonParts cancel;
    widgets::ButtonParts retry;
    // "Please wait", hidden once nothing is to be waited for.
    Entity* waiting = nullptr;
    // Where a hosted game can be joined by address; empty otherwise.
    ui2d::TextLabel* address = nullptr;
};

// The multiplayer page with its LAN and split-screen tabs. There is no internet tab: the internet
// match-maker's panel is not built yet, so the tab manager has no internet panel.
struct MultiplayerScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    MultiplayerPageTabManager* tabManager = nullptr;
    LanGameUIManager* lan = nullptr;
    SplitScreenUI* splitScreen = nullptr;
    widgets::ButtonParts lanTab;
    widgets::ButtonParts splitScreenTab;
    Entity* lanPanel = nullptr;
    Entity* splitScreenPanel = nullptr;
    widgets::ButtonParts host;
    widgets::ButtonParts hostCustom;
    widgets::ButtonParts join;
    widgets::ButtonParts addressField;
    TextField* address = nullptr;
    widgets::ButtonParts joinAt;
    widgets::ButtonParts startSplitScreen;
    widgets::ButtonParts close;
    LookingForGameScreen lookingForGame;
};

// Both pages start hidden below the screen. `localMatchMaker` may be null until LAN play exists; the
// LAN buttons then log an error and do nothing.
MultiplayerScreen BuildMultiplayerPage(Entity& pagesLayer, ILocalMatchMaker* localMatchMaker);

}  // namespace sixdice
