#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui2d/DrawList.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class Entity;
class TabManager;

namespace ui2d {
class TextLabel;
}

namespace game {

// While the person picks dice: what the picked dice are worth, why Roll is greyed ("Select scoring
// dice"), and a button that picks every die the scoring counts. It only reads the game; the picks go
// through `tapDie` as taps on the dice would.
class SelectionHud : public Component {
public:
    static constexpr const char* NO_SCORING_DICE = "Select scoring dice";

    TabManager* tabs = nullptr;
    Entity* pill = nullptr;
    ui2d::TextLabel* valueText = nullptr;
    widgets::ButtonParts takeAll;
    // One under each Roll tab, so it comes and goes with the tab's layout.
    std::vector<ui2d::TextLabel*> reasons;
    std::function<void(Entity* die)> tapDie;
    // On a joining device, which scores nothing itself: the person's free dice of this throw, faces read.
    std::function<std::vector<Entity*>()> ownFreeDice;
    // Set by the HUD layout: the pill and the button keep at least this far above the screen's bottom
    // (canvas units), clear of the near board and its set-aside dice. 0: no limit.
    float keepAboveBottom = 0.0f;
    // Set by the HUD layout each frame: the canvas and where the dice lie on it, which the pill and the
    // button move up to keep clear of.
    Vec2 canvasSize{0.0f};
    std::vector<ui2d::Rect> diceOnScreen;

    // Picks, in one go, every die of the throw that is in a score set and not picked yet.
    // False when there was none.
    bool TakeAllScoringDice();
    // The dice TakeAllScoringDice would pick now.
    std::vector<Entity*> ScoringDiceNotTaken() const;

protected:
    void Update() override;

private:
    void PlaceForLayout();
    // The `y` (from the bottom, negative) at or above the given one where the block covers no die.
    float ClearOfDice(Vec2 anchor, float x, float y) const;
};

// Builds the pill, the button and the reasons on the HUD over the tabs.
SelectionHud& BuildSelectionHud(Entity& hudLayer, TabManager& tabs);

}  // namespace game
}  // namespace sixdice
