#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class DiceCollection;
class Entity;
class PlayerDataInterface;
class PrefsStore;
class StatsController;

// The statistics page: games played, won and the win share for quick, custom and all games against
// the computer, the dice found, and a reset button (whoever builds the page decides how it asks).
struct StatisticsScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    StatsController* controller = nullptr;
    widgets::ButtonParts reset;
    widgets::ButtonParts close;
};

StatisticsScreen BuildStatisticsPage(Entity& pagesLayer, PrefsStore& prefs, PlayerDataInterface& playerData,
                                     const DiceCollection& catalogue);

}  // namespace sixdice
