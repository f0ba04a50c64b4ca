#include "app/game/AutoplayBot.h"

#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "rules/DiceAIBasic.h"
#include "table/CameraRigController.h"
#include "table/DieStateController.h"
#include "table/MakePhantom.h"
#include "ui/builders/PostGameOverlaysBuilder.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {

namespace {
// Long enough for a person to see what happened before the next tap.
constexpr double THINK_SECONDS = 0.5;
constexpr int MAX_RETRIES = 3;

DicePlayer* LocalDicePlayer(Scene& scene) {
    for (Entity* entity : scene.FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        auto* player = entity->GetComponent<DicePlayer>();
        if (player != nullptr && player->playerType.Get() == PlayerType::Player) {
            return player;
        }
    }
    return nullptr;
}
}  // namespace

void AutoplayBot::Tap(Vec2 position) {
    world_.QueuePointerEvent(ui2d::PointerEvent{ui2d::PointerEvent::Type::Down, position, 0});
    pendingUp_ = position;
    ++taps_;
}

bool AutoplayBot::TapElement(const Entity& element) {
    const std::optional<Vec2> point = world_.ScreenPointOf(element);
    if (!point || !element.ActiveInHierarchy()) {
        return false;
    }
    Tap(*point);
    return true;
}

void AutoplayBot::Step() {
    // A press lasts one frame, as a quick tap does.
    if (pendingUp_) {
        world_.QueuePointerEvent(ui2d::PointerEvent{ui2d::PointerEvent::Type::Up, *pendingUp_, 0});
        pendingUp_.reset();
        return;
    }
    const double now = world_.GetScene().Time().realTime;
    if (now < nextActionTime_) {
        return;
    }
    nextActionTime_ = now + THINK_SECONDS;

    HouseAdPage& ad = world_.AdPage();
    if (ad.IsShowing()) {
        if (ad.CanSkip()) {
            TapElement(ad.SkipButton()->GetEntity());
        }
        return;
    }
    const PostGameOverlays& overlays = world_.Interface().overlays;
    if (overlays.collect.entity != nullptr && overlays.collect.entity->ActiveInHierarchy()) {
        TapElement(*overlays.collect.entity);
        return;
    }
    if (overlays.exit.entity != nullptr && overlays.exit.entity->ActiveInHierarchy()) {
        TapElement(*overlays.exit.entity);
        return;
    }
    if (!world_.Flow().InGame()) {
        if (world_.Rig().IsMoving()) {
            return;
        }
        // The news greets a new release; the person reads it and closes it.
        const NewsScreen& news = world_.Pages().news;
        if (news.page->IsShowing()) {
            if (!news.page->IsMoving()) {
                TapElement(*news.close.entity);
            }
            return;
        }
        if (!hopped_) {
            hopped_ = true;
            Tap(world_.ScreenPointOf(world_.MenuDice().Dice().front()->Position()));
            return;
        }
        TapElement(*world_.MainMenu().quickGame.entity);
        return;
    }
    PlayTurn();
}

bool AutoplayBot::PlayTurn() {
    GameHandler* handler = GameHandler::singleton;
    DicePlayer* player = LocalDicePlayer(world_.GetScene());
    if (handler == nullptr || player == nullptr || !handler->gameInProgress ||
        handler->gameStateStruct.currentPlayerTurn != PlayerType::Player || world_.Rig().IsMoving()) {
        return false;
    }
    if (player->diceRolling || player->passing || !player->lastScoreSetResult) {
        return false;
    }
    if (decidedThrow_ != handler->counters.throws) {
        decidedThrow_ = handler->counters.throws;
        const GameStateStruct& state = handler->gameStateStruct;
        const AIAction action = DiceAIBasic::Act(
            state.gameOptions.pointsToStart, state.gameOptions.winningScore, *player->lastScoreSetResult,
            state.playerPoints.bankedPoints, state.playerPoints.roundPoints, world_.GetScene().GetRandom());
        diceToTap_.assign(action.diceToSelect.begin(), action.diceToSelect.end());
        chosen_ = action.diceToSelect;
        wantsPass_ = action.actionType == AIActionType::Pass;
        retries_ = 0;
    }
    // A tap that met another die, or came while the die was still moving, is tried again.
    if (diceToTap_.empty() && retries_ < MAX_RETRIES) {
        for (Entity* die : chosen_) {
            const auto* state = die != nullptr ? die->GetComponent<DieStateController>() : nullptr;
            if (state != nullptr && !state->isSelected.Get()) {
                diceToTap_.push_back(die);
            }
        }
        retries_ += diceToTap_.empty() ? 0 : 1;
    }
    if (!diceToTap_.empty()) {
        Entity* die = diceToTap_.front();
        diceToTap_.pop_front();
        const auto* phantom = die != nullptr ? die->GetComponent<MakePhantom>() : nullptr;
        if (phantom != nullptr && phantom->phantomObject != nullptr) {
            // The top face: the camera looks down at an angle, so a die's middle can hide behind another.
            Tap(world_.ScreenPointOf(phantom->phantomObject->Position() + Vec3(0.0f, topOffset_, 0.0f)));
        }
        return true;
    }
    TabManager& tabs = *world_.Interface().controls.tabManager;
    TabButton* pass = tabs.CurrentPassButton();
    TabButton* roll = tabs.CurrentRollButton();
    const auto ready = [](TabButton* tab) {
        return tab != nullptr && tab->IsShowing() && !tab->canvasShowable->IsMoving() && tab->Interactable();
    };
    // A pass the rules refuse (points to start not reached) leaves a roll.
    TabButton* choice = wantsPass_ && ready(pass) ? pass : roll;
    return ready(choice) && TapElement(choice->GetEntity());
}

}  // namespace sixdice::game
