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

class HudLayout;

// While the person picks dice: what the picked dice are worth, why Roll or Pass is greyed ("A single
// 4 scores nothing", "Bank needs 300 this turn") just above the near rail, and a button that picks
// every die the scoring counts. It only reads the game; the picks go through `tapDie` as taps on the
// dice would.
class SelectionHud : public Component {
public:
    TabManager* tabs = nullptr;
    Entity* pill = nullptr;
    ui2d::TextLabel* valueText = nullptr;
    widgets::ButtonParts takeAll;
    // The banner with the reason a tab is greyed; hidden while both tabs may be used.
    Entity* reasonBanner = nullptr;
    ui2d::TextLabel* reason = nullptr;
    // The face value beside each chosen die, so a 4 is never taken for a 5; one badge a die.
    std::vector<Entity*> valueBadges;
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
    // Where the dice lie, so the reason never covers one; may be null.
    const HudLayout* layout = nullptr;

    // Picks, in one go, every die of the throw that is in a score set and not picked yet.
    // False when there was none.
    bool TakeAllScoringDice();
    // The dice TakeAllScoringDice would pick now.
    std::vector<Entity*> ScoringDiceNotTaken() const;
    // The faces of the selected dice of the side on turn, as this device reads them.
    std::vector<int> SelectedFaces() const;
    // "Take Scoring (A)" where a keyboard can press A, "Take Scoring" elsewhere.
    void ShowKeyHint(bool keyboardPresent);

protected:
    void Update() override;

private:
    void PlaceForLayout();
    // The `y` (from the bottom, negative) at or above the given one where the block covers no die.
    float ClearOfDice(Vec2 anchor, float x, float y) const;
    void PlaceReason();
    void ShowChosenValues(bool picking);
};

// Builds the pill, the button and the reasons on the HUD over the tabs.
SelectionHud& BuildSelectionHud(Entity& hudLayer, TabManager& tabs);

}  // namespace game
}  // namespace sixdice
