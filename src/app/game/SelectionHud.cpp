#include "app/game/SelectionHud.h"

#include <algorithm>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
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
constexpr Vec2 BUTTON_SIZE{232.0f, theme::MIN_TAP_SIZE};
constexpr Vec2 PILL_SIZE{232.0f, 44.0f};
// Above the bottom tabs (their height and margin), or in the corner the one-handed tabs leave free.
constexpr float ABOVE_TABS = -28.0f - 112.0f - 18.0f;
constexpr float CORNER = -28.0f;

DicePlayer* PlayerOnTurn(Scene& scene, const GameHandler& handler) {
    for (Entity* entity : scene.FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        auto* player = entity->GetComponent<DicePlayer>();
        if (player != nullptr && player->playerType.Get() == handler.gameStateStruct.currentPlayerTurn) {
            return player;
        }
    }
    return nullptr;
}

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
    if (!handler->IsServer()) {
        if (ownFreeDice) {
            for (const ScoreSet& set : ScoreSetResult(ownFreeDice()).scoreSets) {
                for (Entity* die : set.dice) {
                    if (!Picked(die) && std::find(dice.begin(), dice.end(), die) == dice.end()) {
                        dice.push_back(die);
                    }
                }
            }
        }
        return dice;
    }
    const DicePlayer* player = PlayerOnTurn(GetScene(), *handler);
    if (player == nullptr || player->diceRolling || player->passing || !player->lastScoreSetResult) {
        return dice;
    }
    for (const ScoreSet& set : player->lastScoreSetResult->scoreSets) {
        for (Entity* die : set.dice) {
            const auto* physics = die != nullptr ? die->GetComponent<DiePhysicsHandler>() : nullptr;
            const bool inPlay = physics != nullptr && physics->State() == DieState::Active;
            if (inPlay && !Picked(die) && std::find(dice.begin(), dice.end(), die) == dice.end()) {
                dice.push_back(die);
            }
        }
    }
    return dice;
}

bool SelectionHud::TakeAllScoringDice() {
    const TabButton* roll = tabs != nullptr ? tabs->CurrentRollButton() : nullptr;
    // Only while the person may pick: the tabs are in.
    if (roll == nullptr || !roll->IsShowing() || !tapDie) {
        return false;
    }
    const std::vector<Entity*> dice = ScoringDiceNotTaken();
    for (Entity* die : dice) {
        tapDie(die);
    }
    return !dice.empty();
}

void SelectionHud::Update() {
    const GameHandler* handler = GameHandler::singleton;
    const TabButton* roll = tabs != nullptr ? tabs->CurrentRollButton() : nullptr;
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
    const bool greyed = picking && !roll->Interactable();
    for (ui2d::TextLabel* reason : reasons) {
        reason->text = greyed ? NO_SCORING_DICE : "";
    }
    if (takeAll.entity != nullptr) {
        takeAll.entity->SetActive(picking && !ScoringDiceNotTaken().empty());
    }
    PlaceForLayout();
}

float SelectionHud::ClearOfDice(Vec2 anchor, float x, float y) const {
    if (canvasSize.y <= 0.0f) {
        return y;
    }
    // The button with the pill above it, as one block whose bottom edge sits at `y` from the bottom.
    const float height = BUTTON_SIZE.y + 10.0f + PILL_SIZE.y;
    const float left = anchor.x * canvasSize.x + x - anchor.x * BUTTON_SIZE.x;
    // It may climb to the table's upper third; a table that full is left as it is.
    const float highest = canvasSize.y / 3.0f;
    float bottom = canvasSize.y + y;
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
        if (coveredTop == bottom) {
            return bottom - canvasSize.y;
        }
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
    y = std::min(y, -keepAboveBottom);
    y = ClearOfDice(anchor, x, y);
    for (Entity* entity : {takeAll.entity, pill}) {
        if (auto* place = entity != nullptr ? entity->GetComponent<ui2d::RectTransform>() : nullptr) {
            place->anchorMin = place->anchorMax = place->pivot = anchor;
            place->anchoredPosition = Vec2(x, entity == pill ? y - BUTTON_SIZE.y - 10.0f : y);
        }
    }
}

SelectionHud& BuildSelectionHud(Entity& hudLayer, TabManager& tabs) {
    Entity& root = widgets::AddStretched(hudLayer, "Selection");
    auto& hud = root.AddComponent<SelectionHud>();
    hud.tabs = &tabs;
    widgets::ButtonStyle style = widgets::SecondaryButton();
    style.fontSize = theme::BODY_FONT;
    hud.takeAll = widgets::AddButton(root, "TakeAllButton", "Take Scoring (A)", style, Vec2(0.5f, 1.0f),
                                     BUTTON_SIZE, Vec2(0.0f, ABOVE_TABS));
    Entity& pill = widgets::AddPinned(root, "SelectedValue", Vec2(0.5f, 1.0f), PILL_SIZE, Vec2(0.0f));
    auto& pillImage = pill.AddComponent<ui2d::Image>();
    pillImage.color = ui2d::Color{0.0f, 0.0f, 0.0f, 0.55f};
    pillImage.cornerRadius = PILL_SIZE.y / 2.0f;
    pillImage.raycastTarget = false;
    hud.pill = &pill;
    hud.valueText = &widgets::AddLabel(pill, "", theme::BODY_FONT, theme::GOLD);
    for (TabButton* roll : {tabs.classicRollButton, tabs.rightRollButton, tabs.leftRollButton}) {
        if (roll == nullptr) {
            continue;
        }
        Entity& reason = widgets::AddPinned(roll->GetEntity(), "Reason", Vec2(0.5f, 1.0f),
                                            Vec2(230.0f, 26.0f), Vec2(0.0f, -4.0f));
        // As wide as its tab, which the layout may narrow beside the boards: the text then sets
        // smaller instead of running off the screen.
        auto& reasonPlace = *reason.GetComponent<ui2d::RectTransform>();
        reasonPlace.anchorMin.x = 0.0f;
        reasonPlace.anchorMax.x = 1.0f;
        reasonPlace.sizeDelta.x = -8.0f;
        hud.reasons.push_back(&widgets::AddLabel(reason, "", 18.0f, theme::TEXT));
    }
    hud.takeAll.entity->SetActive(false);
    pill.SetActive(false);
    SelectionHud* self = &hud;
    hud.takeAll.button->m_OnClick.AddListener([self] { self->TakeAllScoringDice(); });
    return hud;
}

}  // namespace sixdice::game
