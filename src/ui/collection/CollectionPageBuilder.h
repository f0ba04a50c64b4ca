#pragma once

#include <array>

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class DiceCollection;
class DiceCollectionManager;
class DieCollectionCard;
class DieInspector;
class DieLooks;
class Entity;
class GameRewardsManager;
class PlayerDataInterface;

// The collection page: six play-dice slots, the die of the selected card large, three cards with page
// buttons, and a close button.
struct CollectionScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    DiceCollectionManager* manager = nullptr;
    DieInspector* inspector = nullptr;
    std::array<widgets::ButtonParts, 6> playDice;
    std::array<DieCollectionCard*, 3> cards{};
    widgets::ButtonParts previous;
    widgets::ButtonParts next;
    widgets::ButtonParts close;
};

CollectionScreen BuildCollectionPage(Entity& pagesLayer, PlayerDataInterface& playerData,
                                     GameRewardsManager& rewards, const DiceCollection& catalogue,
                                     DieLooks& dieLooks);

}  // namespace sixdice
