#pragma once

#include "ui/widgets/OptionRow.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class CustomGamePageHandler;
class Entity;
class ILocalMatchMaker;
class LookingForGamePage;
class PrefsStore;

// The custom-game page: winning score, first turn, points to start, head start and the computer's
// strength, each stored under its "customGame." key as soon as it is chosen; Start and Close.
struct CustomGameScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    CustomGamePageHandler* handler = nullptr;
    OptionRow winningScore;
    OptionRow firstTurn;
    OptionRow pointsToStart;
    OptionRow komi;
    // Against the computer only: Basic or Expert.
    OptionRow difficulty;
    widgets::ButtonParts start;
    widgets::ButtonParts close;
};

CustomGameScreen BuildCustomGamePage(Entity& pagesLayer, ILocalMatchMaker* localMatchMaker,
                                     LookingForGamePage* lookingForGamePage, PrefsStore* prefs = nullptr);

}  // namespace sixdice
