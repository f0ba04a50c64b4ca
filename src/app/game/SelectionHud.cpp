/*
 * Runs the helpers shown while a person picks dice: the Take Scoring button, the selected points,
 * the reason for a greyed tab and a face badge by each picked die. Update works out whether
 * picking is on from the game state and the Roll tab, fills in the texts, then places everything
 * for the controls mode and the dice on the table. ScoringDiceNotTaken decides both whether the
 * button shows and what it taps, so the two agree. BuildSelectionHud creates the elements hidden,
 * and Update brings them out.
 */
#include "app/game/SelectionHud.h"

#include "app/game/HudLayout.h"
#include "platform/ui2d/Canvas.h"

#include <algorithm>
#include <string>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/TurnReasons.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/NumberCulture.h"
#include "rules/ScoreSetResult.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/widgets/Theme.h"

namespace sixdice::game {

namespace {
constexpr Vec2 BUTTON_SIZE{264.0f, theme::MIN_TAP_SIZE};
constexpr Vec2 PILL_SIZE{232.0f, 44.0f};
constexpr Vec2 REASON_SIZE{492.0f, 50.0f};
constexpr float VALUE_BADGE = 34.0f;
// As the host reads a resting die.
constexpr float READ_FORGIVENESS_DEGREES = 25.0f;
constexpr const char* TAKE_ALL = "Take Scoring";
constexpr const char* TAKE_ALL_WITH_KEY = "Take Scoring (A)";
// Above the bottom tabs (their height and margin), or in the corner the one-handed tabs leave free.
constexpr float ABOVE_TABS = -28.0f - 112.0f - 18.0f;
constexpr float CORNER = -28.0f;

// Returns null when no tagged entity holds the side on turn, so callers must check.
DicePlayer* PlayerOnTurn(Scene& scene, const GameHandler& handler) {
    for (Entity* entity : scene.FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        auto* player = entity->GetComponent<DicePlayer>();
        if (player != nullptr && player->playerType.Get() == handler.gameStateStruct.currentPlayerTurn) {
            return player;
        }
    }
    return nullptr;
}

// The face as this device reads it: the host's reading, or on a joining device the pose it was sent.
int FaceOf(const Entity& die) {
    const auto* physics = die.GetComponent<DiePhysicsHandler>();
    if (physics == nullptr) {
        return 0;
    }
    // A dieValue of 0 or less means no stored reading, and the face is then taken from the die's
    // pose. The 0 returned above stands for a die that cannot be read.
    return physics->dieValue > 0 ? physics->dieValue : physics->GetNumber(VEC_UP, READ_FORGIVENESS_DEGREES);
}

// A dark rounded band that lets taps through, for a line of text over the felt.
Entity& AddBand(Entity& parent, const std::string& name, Vec2 size, float alpha) {
    Entity& band = widgets::AddPinned(parent, name, Vec2(0.5f, 1.0f), size, Vec2(0.0f));
    auto& image = band.AddComponent<ui2d::Image>();
    image.color = ui2d::Color{0.0f, 0.0f, 0.0f, alpha};
    image.cornerRadius = size.y / 2.0f;
    image.raycastTarget = false;
    return band;
}

// A null die, or one without a state controller, counts as not picked.
bool Picked(const Entity* die) {
    const auto* state = die != nullptr ? die->GetComponent<DieStateController>() : nullptr;
    return state != nullptr && state->isSelected.Get();
}
}  // namespace

std::vector<Entity*> SelectionHud::ScoringDiceNotTaken() const {
    std::vector<Entity*> dice;
    const GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || !handler->gameInProgress) {
        return dice;
    }
    // Away from the server the scoring sets are worked out here from ownFreeDice; on the server
    // the player's last result is used. Without ownFreeDice the list stays empty.
    if (!handler->IsServer()) {
        if (ownFreeDice) {
            for (const ScoreSet& set : ScoreSetResult(ownFreeDice()).scoreSets) {
                for (Entity* die : set.dice) {
                    // A die can belong to more than one set but is listed once, because
                    // TakeAllScoringDice taps every entry.
                    if (!Picked(die) && std::find(dice.begin(), dice.end(), die) == dice.end()) {
                        dice.push_back(die);
                    }
                }
            }
        }
        return dice;
    }
    const DicePlayer* player = PlayerOnTurn(GetScene(), *handler);
    // A result is not offered while the dice roll or the turn passes, as it would not describe the
    // coming throw.
    if (player == nullptr || player->diceRolling || player->passing || !player->lastScoreSetResult) {
        return dice;
    }
    for (const ScoreSet& set : player->lastScoreSetResult->scoreSets) {
        for (Entity* die : set.dice) {
            const auto* physics = die != nullptr ? die->GetComponent<DiePhysicsHandler>() : nullptr;
            // Leaves out dice of the result that are no longer active. A null die has no physics
            // and drops out here too.
            const bool inPlay = physics != nullptr && physics->State() == DieState::Active;
            if (inPlay && !Picked(die) && std::find(dice.begin(), dice.end(), die) == dice.end()) {
                dice.push_back(die);
            }
        }
    }
    return dice;
}

std::vector<int> SelectionHud::SelectedFaces() const {
    std::vector<int> faces;
    const GameHandler* handler = GameHandler::singleton;
    const DicePlayer* player = handler != nullptr ? PlayerOnTurn(GetScene(), *handler) : nullptr;
    if (player == nullptr) {
        return faces;
    }
    for (Entity* die : player->playerDiceSet.dice) {
        if (!Picked(die)) {
            continue;
        }
        // An unreadable die is kept as 0, so the list is as long as the number of picked dice.
        faces.push_back(FaceOf(*die));
    }
    return faces;
}

void SelectionHud::ShowKeyHint(bool keyboardPresent) {
    if (takeAll.label != nullptr) {
        takeAll.label->text = keyboardPresent ? TAKE_ALL_WITH_KEY : TAKE_ALL;
    }
}

bool SelectionHud::TakeAllScoringDice() {
    const TabButton* roll = tabs != nullptr ? tabs->CurrentRollButton() : nullptr;
    // Only while the person may pick: the tabs are in.
    if (roll == nullptr || !roll->IsShowing() || !tapDie) {
        return false;
    }
    // The whole list is fixed before the first tap, since the picks it is worked out from may
    // change with each tap.
    const std::vector<Entity*> dice = ScoringDiceNotTaken();
    for (Entity* die : dice) {
        tapDie(die);
    }
    return !dice.empty();
}

void SelectionHud::Update() {
    const GameHandler* handler = GameHandler::singleton;
    const TabButton* roll = tabs != nullptr ? tabs->CurrentRollButton() : nullptr;
    // Everything below hangs on this flag. When it is true, handler and roll are known to be
    // non-null, which the later uses rely on.
    const bool picking =
        handler != nullptr && handler->gameInProgress && roll != nullptr && roll->IsShowing();
    int points = 0;
    if (picking) {
        const GameStateStruct& state = handler->gameStateStruct;
        points = state.currentPlayerTurn == PlayerType::Player ? state.playerPoints.selectedPoints
                                                               : state.opponentPoints.selectedPoints;
    }
    if (pill != nullptr) {
        pill->SetActive(picking && points > 0);
    }
    if (valueText != nullptr) {
        valueText->text = "Selected " + NumberCulture::Device().FormatWhole(points);
    }
    std::string why;
    const TabButton* pass = tabs != nullptr ? tabs->CurrentPassButton() : nullptr;
    // One greyed tab is enough to ask for a reason. A missing Pass button does not count as
    // greyed.
    const bool greyed = picking && (!roll->Interactable() || (pass != nullptr && !pass->Interactable()));
    if (greyed) {
        const GameStateStruct& state = handler->gameStateStruct;
        const PlayerPointsStruct& onTurn =
            state.currentPlayerTurn == PlayerType::Player ? state.playerPoints : state.opponentPoints;
        why = TurnReasons::WhyGreyed(SelectedFaces(), onTurn, state.gameOptions.pointsToStart);
    }
    if (reason != nullptr) {
        reason->text = why;
    }
    if (reasonBanner != nullptr) {
        reasonBanner->SetActive(!why.empty());
    }
    if (takeAll.entity != nullptr) {
        takeAll.entity->SetActive(picking && !ScoringDiceNotTaken().empty());
    }
    // Placed anew on every frame, as the dice and the controls mode can change between frames.
    PlaceForLayout();
    ShowChosenValues(picking);
}

void SelectionHud::ShowChosenValues(bool picking) {
    size_t shown = 0;
    const GameHandler* handler = GameHandler::singleton;
    // The handler is read only when picking is true, which implies that it exists.
    const DicePlayer* player = picking && layout != nullptr ? PlayerOnTurn(GetScene(), *handler) : nullptr;
    if (player != nullptr) {
        // The width of a die on the canvas is the distance between two projected table points one
        // die size apart, so the badges keep their distance from the dice at any view scale.
        const float dieAcross = (layout->CanvasPointOf(Vec3(layout->table.dieSize, 0.0f, 0.0f)) -
                                 layout->CanvasPointOf(Vec3(0.0f)))
                                    .x;
        for (Entity* die : player->playerDiceSet.dice) {
            if (!Picked(die) || shown >= valueBadges.size()) {
                continue;
            }
            const int face = FaceOf(*die);
            if (face < 1 || face > 6) {
                continue;
            }
            // Badges are handed out from the front, and shown advances only for a readable die, so
            // a skipped die leaves no gap. A die 40 across puts its badge 30 right of and 30 above
            // its centre.
            Entity& badge = *valueBadges[shown++];
            badge.SetActive(true);
            // Up and to the right of the die, clear of its top face.
            const Vec2 at =
                layout->CanvasPointOf(die->Position()) + Vec2(dieAcross * 0.75f, -dieAcross * 0.75f);
            auto* place = badge.GetComponent<ui2d::RectTransform>();
            // Anchored to the canvas's top left corner, so the canvas point can be used as the
            // position unchanged.
            place->anchorMin = place->anchorMax = Vec2(0.0f);
            place->pivot = Vec2(0.5f);
            place->anchoredPosition = at;
            badge.FindChild("Value")->GetComponent<ui2d::TextLabel>()->text = std::to_string(face);
        }
    }
    // Hides the badges left over from a frame with more picked dice.
    for (size_t i = shown; i < valueBadges.size(); ++i) {
        valueBadges[i]->SetActive(false);
    }
}

// Returns the offset from the canvas's bottom edge at which the block covers no die, or the given
// `y` if there is no such place within its range. Offsets are negative upwards; the search itself
// runs in canvas coordinates, which grow downwards.
float SelectionHud::ClearOfDice(Vec2 anchor, float x, float y) const {
    if (canvasSize.y <= 0.0f) {
        return y;
    }
    // The button with the pill above it, as one block whose bottom edge sits at `y` from the bottom.
    const float height = BUTTON_SIZE.y + 10.0f + PILL_SIZE.y;
    // The pivot equals the anchor, so the same share of the button's width is taken off: centred
    // on a canvas 1000 wide, the left edge is 500 - 132 = 368.
    const float left = anchor.x * canvasSize.x + x - anchor.x * BUTTON_SIZE.x;
    // It may climb to the table's upper third; a table that full is left as it is.
    const float highest = canvasSize.y / 3.0f;
    float bottom = canvasSize.y + y;
    // Each move lifts the block clear of all the dice it covered, and it never comes down again.
    // One pass for each die, and one more to confirm, is therefore enough.
    for (size_t moves = 0; moves <= diceOnScreen.size(); ++moves) {
        const float top = bottom - height;
        float coveredTop = bottom;
        for (const ui2d::Rect& die : diceOnScreen) {
            const bool covers = die.x < left + BUTTON_SIZE.x && left < die.x + die.width && die.y < bottom &&
                                top < die.y + die.height;
            if (covers) {
                coveredTop = std::min(coveredTop, die.y);
            }
        }
        // A covering die starts above `bottom`, so an unchanged value means that nothing is
        // covered.
        if (coveredTop == bottom) {
            return bottom - canvasSize.y;
        }
        // On a canvas 1000 high with `y` = -158 the block starts at 842. A die whose top is at 800
        // lifts it to 792, and if that is free the result is -208.
        bottom = coveredTop - 8.0f;
        if (bottom - height < highest) {
            break;
        }
    }
    return y;
}

void SelectionHud::PlaceForLayout() {
    const ControlsModeType mode = tabs != nullptr ? tabs->controlsMode : ControlsModeType::Classic;
    Vec2 anchor(0.5f, 1.0f);
    float y = ABOVE_TABS;
    float x = 0.0f;
    if (mode == ControlsModeType::RightHand) {
        anchor = Vec2(0.0f, 1.0f);
        x = theme::MARGIN;
        y = CORNER;
    } else if (mode == ControlsModeType::LeftHand) {
        anchor = Vec2(1.0f, 1.0f);
        x = -theme::MARGIN;
        y = CORNER;
    }
    // The smaller value is the higher place: -158 with keepAboveBottom at 200 gives -200.
    y = std::min(y, -keepAboveBottom);
    y = ClearOfDice(anchor, x, y);
    PlaceReason();
    for (Entity* entity : {takeAll.entity, pill}) {
        if (auto* place = entity != nullptr ? entity->GetComponent<ui2d::RectTransform>() : nullptr) {
            // Using the anchor as pivot too measures the margin from the element's own matching
            // corner, as ClearOfDice assumes.
            place->anchorMin = place->anchorMax = place->pivot = anchor;
            // The pill stands 10 above the button; this gap must match the block height in
            // ClearOfDice.
            place->anchoredPosition = Vec2(x, entity == pill ? y - BUTTON_SIZE.y - 10.0f : y);
        }
    }
}

// Stays centred in every controls mode and starts from the tabs' height, not from the place
// ClearOfDice found for the button.
void SelectionHud::PlaceReason() {
    auto* place = reasonBanner != nullptr ? reasonBanner->GetComponent<ui2d::RectTransform>() : nullptr;
    if (place == nullptr) {
        return;
    }
    // Centred over the felt above the pill, where the eyes are while picking; over the far part of
    // the felt when dice lie there.
    const float base = std::min(ABOVE_TABS, -keepAboveBottom);
    float bottom = base - BUTTON_SIZE.y - PILL_SIZE.y - 20.0f;
    const ui2d::Canvas* canvas = layout != nullptr ? layout->canvas : nullptr;
    if (canvas != nullptr) {
        const float height = canvas->Size().y;
        // Turns the offset from the bottom into a canvas coordinate: at height 1000 and bottom =
        // -300 the band runs from 650 to 700.
        const float top = height + bottom - REASON_SIZE.y;
        if (layout->DiceInBand(top, height + bottom) > 0) {
            const ui2d::Rect felt = layout->FeltRect();
            const float farTop = felt.y + felt.height * 0.18f;
            // Moves only if the far band holds fewer dice; on a tie the text stays near the pill.
            if (layout->DiceInBand(farTop, farTop + REASON_SIZE.y) <
                layout->DiceInBand(top, height + bottom)) {
                // The way back to an offset from the bottom: farTop 200 at height 1000 gives 200 +
                // 50 - 1000 = -750.
                bottom = farTop + REASON_SIZE.y - height;
            }
        }
    }
    place->anchoredPosition = Vec2(0.0f, bottom);
}

// Sets only the tabs and the elements it creates. Until tapDie is set, TakeAllScoringDice does
// nothing, and until layout is set no face badges appear.
SelectionHud& BuildSelectionHud(Entity& hudLayer, TabManager& tabs) {
    Entity& root = widgets::AddStretched(hudLayer, "Selection");
    auto& hud = root.AddComponent<SelectionHud>();
    hud.tabs = &tabs;
    widgets::ButtonStyle style = widgets::SecondaryButton();
    style.fontSize = theme::BODY_FONT;
    hud.takeAll = widgets::AddButton(root, "TakeAllButton", TAKE_ALL, style, Vec2(0.5f, 1.0f), BUTTON_SIZE,
                                     Vec2(0.0f, ABOVE_TABS));
    Entity& pill = AddBand(root, "SelectedValue", PILL_SIZE, 0.55f);
    hud.pill = &pill;
    hud.valueText = &widgets::AddLabel(pill, "", theme::BODY_FONT, theme::GOLD);
    Entity& reason = AddBand(root, "Reason", REASON_SIZE, 0.7f);
    hud.reasonBanner = &reason;
    hud.reason = &widgets::AddLabel(reason, "", theme::BODY_FONT, theme::TEXT);
    reason.SetActive(false);
    for (int i = 0; i < 6; ++i) {
        Entity& badge = widgets::AddPinned(root, "Chosen Value", Vec2(0.0f), Vec2(VALUE_BADGE), Vec2(0.0f));
        auto& look = badge.AddComponent<ui2d::Image>();
        look.color = theme::GOLD;
        look.cornerRadius = VALUE_BADGE / 2.0f;
        // Lets a tap on the badge through to what lies beneath it.
        look.raycastTarget = false;
        widgets::AddLabel(widgets::AddStretched(badge, "Value"), "", theme::BODY_FONT, theme::DARK_TEXT);
        badge.SetActive(false);
        hud.valueBadges.push_back(&badge);
    }
    hud.takeAll.entity->SetActive(false);
    pill.SetActive(false);
    // The lambda copies this pointer, so it holds nothing local to this function.
    SelectionHud* self = &hud;
    hud.takeAll.button->m_OnClick.AddListener([self] { self->TakeAllScoringDice(); });
    return hud;
}

}  // namespace sixdice::game
