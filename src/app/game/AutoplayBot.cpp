/*
 * Reads the game's state and answers it with at most one pointer event per step. Step first ends a
 * press that is still down, then waits out the think time, then deals with whatever has
 * precedence: the advertisement, the post-game buttons, the news, the menu, and last the turn
 * itself. PlayTurn asks the computer's rules once per throw and keeps the answer in chosen_ and
 * wantsPass_. DieToTap compares that answer with the dice as they are, so the turn goes on to Roll
 * or Pass only when no free die differs.
 */
#include "app/game/AutoplayBot.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "rules/DiceAIBasic.h"
#include "table/CameraRigController.h"
#include "table/DiePhysicsHandler.h"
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

// The default sink captures the world rather than the bot, so the world must outlive the sink.
AutoplayBot::AutoplayBot(GameWorld& world, PointerSink sink) : world_(world), sink_(std::move(sink)) {
    if (!sink_) {
        sink_ = [&world](const ui2d::PointerEvent& event) { world.QueuePointerEvent(event); };
    }
}

// Sends only the press. The release goes out on the next Step, from pendingUp_, so a caller must
// not tap twice in one step.
void AutoplayBot::Tap(Vec2 position) {
    sink_(ui2d::PointerEvent{ui2d::PointerEvent::Type::Down, position, 0});
    pendingUp_ = position;
    ++taps_;
}

// False when the element has no screen point or is inactive; then no event is sent and taps_ stays
// as it was.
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
        sink_(ui2d::PointerEvent{ui2d::PointerEvent::Type::Up, *pendingUp_, 0});
        pendingUp_.reset();
        return;
    }
    // The release above is not held back by the think time, only new actions are. With
    // nextActionTime_ at 1.0, the first action comes at 1.0 s of real time or later and the next
    // at least 0.5 s after it.
    const double now = world_.GetScene().Time().realTime;
    if (now < nextActionTime_) {
        return;
    }
    // Moved on even if this step finds nothing to tap, so a moving page or camera is looked at
    // again only after another half second.
    nextActionTime_ = now + THINK_SECONDS;

    HouseAdPage& ad = world_.AdPage();
    // An advertisement that cannot be skipped yet still ends the step, so nothing behind it is
    // tapped.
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
        // The flag is set before the tap, so the hop is tried once per bot and a missed one does
        // not hold up the Quick Game button.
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
    // The score result must exist before the rules are asked, because it is dereferenced for them
    // below.
    if (player->diceRolling || player->passing || !player->lastScoreSetResult) {
        return false;
    }
    // One decision per throw. Act is handed the random source, so asking again on a later step
    // could change the choice halfway through selecting. Clearing the attempts lets each die be
    // aimed at from the first point again.
    if (decidedThrow_ != handler->counters.throws) {
        decidedThrow_ = handler->counters.throws;
        const GameStateStruct& state = handler->gameStateStruct;
        const AIAction action = DiceAIBasic::Act(
            state.gameOptions.pointsToStart, state.gameOptions.winningScore, *player->lastScoreSetResult,
            state.playerPoints.bankedPoints, state.playerPoints.roundPoints, world_.GetScene().GetRandom());
        chosen_ = action.diceToSelect;
        wantsPass_ = action.actionType == AIActionType::Pass;
        attempts_.clear();
    }
    if (Entity* die = DieToTap()) {
        const auto* phantom = die->GetComponent<MakePhantom>();
        if (phantom != nullptr && phantom->phantomObject != nullptr) {
            // The top face first: the camera looks down at an angle, so a die's middle can hide behind
            // another. A die that keeps being missed is aimed at elsewhere on its top.
            static constexpr Vec3 AIM[] = {{0.0f, 0.0f, 0.0f},   {0.35f, 0.0f, 0.0f}, {-0.35f, 0.0f, 0.0f},
                                           {0.0f, 0.0f, -0.35f}, {0.0f, 0.0f, 0.35f}, {0.0f, -0.7f, 0.35f}};
            // Counts the taps on this die since the decision. The first uses AIM[0], the second
            // AIM[1], 0.35 along x; the sixth lowers y by 0.7, which cancels topOffset_ and aims
            // level with the phantom's position. The seventh starts over at AIM[0].
            const int attempt = attempts_[die]++;
            const Vec3 aim = AIM[static_cast<size_t>(attempt) % std::size(AIM)];
            Tap(world_.ScreenPointOf(phantom->phantomObject->Position() + Vec3(0.0f, topOffset_, 0.0f) +
                                     aim));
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
    // ready is asked again because choice may be the roll button, which has not been checked yet.
    // It also refuses a null tab, so GetEntity is reached only with a real one.
    return ready(choice) && TapElement(choice->GetEntity());
}

// Returns the first mismatch in either direction. With dice 0 and 3 chosen but 0 and 1 selected,
// die 1 comes first, to be deselected, and die 3 on a later step. Dice that are not Active are
// passed over, as are null entries.
Entity* AutoplayBot::DieToTap() const {
    DicePlayer* player = LocalDicePlayer(world_.GetScene());
    if (player == nullptr) {
        return nullptr;
    }
    for (Entity* die : player->playerDiceSet.dice) {
        const auto* physics = die != nullptr ? die->GetComponent<DiePhysicsHandler>() : nullptr;
        const auto* state = die != nullptr ? die->GetComponent<DieStateController>() : nullptr;
        if (physics == nullptr || state == nullptr || physics->State() != DieState::Active) {
            continue;
        }
        const bool wanted = std::find(chosen_.begin(), chosen_.end(), die) != chosen_.end();
        if (state->isSelected.Get() != wanted) {
            return die;
        }
    }
    return nullptr;
}

}  // namespace sixdice::game
