#include "app/netplay/RemoteMatchBot.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include "app/scene/HeadlessHooks.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "rules/DiceAIBasic.h"
#include "rules/ScoreSetResult.h"
#include "table/Constants.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"

namespace sixdice {

namespace {
constexpr float MOVED_DISTANCE = 1e-3f;
constexpr float FACE_FORGIVENESS_DEGREES = 25.0f;
constexpr double RETRY_SECONDS = 2.0;
}  // namespace

HumanPlayerInterface* RemoteMatchBot::FindOwnHuman() const {
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        auto* human = entity->GetComponent<HumanPlayerInterface>();
        auto* dicePlayer = entity->GetComponent<DicePlayer>();
        if (human != nullptr && dicePlayer != nullptr && human->IsLocalPlayer() &&
            dicePlayer->playerType.Get() == side) {
            return human;
        }
    }
    return nullptr;
}

std::vector<Entity*> RemoteMatchBot::AllDice() const {
    return GetScene().FindAllWithTag(Constants::TAGS::DIE);
}

void RemoteMatchBot::TrackThrownDice() {
    for (Entity* die : AllDice()) {
        const Vec3 position = die->Position();
        auto [at, added] = lastPositions.try_emplace(die, position);
        if (!added && glm::distance(at->second, position) > MOVED_DISTANCE) {
            if (std::find(thrown.begin(), thrown.end(), die) == thrown.end()) {
                thrown.push_back(die);
            }
        }
        at->second = position;
    }
}

void RemoteMatchBot::TapDice(HumanPlayerInterface& human, bool everyDieInPlay) {
    GameHandler& handler = *GameHandler::singleton;
    std::vector<Entity*> free;
    static const int inBounds = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    for (Entity* die : everyDieInPlay ? AllDice() : thrown) {
        auto* physics = die->GetComponent<DiePhysicsHandler>();
        auto* state = die->GetComponent<DieStateController>();
        if (physics == nullptr || state == nullptr || die->layer != inBounds || state->isSelected.Get()) {
            continue;
        }
        // Only the host reads faces; a client reads them from the pose it was sent.
        physics->dieValue = physics->GetNumber(VEC_UP, FACE_FORGIVENESS_DEGREES);
        free.push_back(die);
    }
    const GameStateStruct& state = handler.gameStateStruct;
    const PlayerPointsStruct& own = side == PlayerType::Opponent ? state.opponentPoints : state.playerPoints;
    const ScoreSetResult result(free);
    const AIAction action =
        DiceAIBasic::Act(state.gameOptions.pointsToStart, state.gameOptions.winningScore, result,
                         own.bankedPoints, own.roundPoints, GetScene().GetRandom());
    for (Entity* die : action.diceToSelect) {
        human.DieClicked(die);
    }
    wantsPass = action.actionType == AIActionType::Pass;
}

void RemoteMatchBot::Update() {
    TrackThrownDice();
    GameHandler* handler = GameHandler::singleton;
    HumanPlayerInterface* human = FindOwnHuman();
    if (handler == nullptr || !handler->gameInProgress.Get() || human == nullptr || tabs == nullptr) {
        return;
    }
    const bool onTurn = handler->gameStateStruct.currentPlayerTurn == side;
    const bool shown = tabs->shown;
    if (!onTurn || !shown) {
        tapped = false;
        tabbed = false;
        if (!onTurn) {
            thrown.clear();
        }
        return;
    }
    const double now = GetScene().Time().realTime;
    // Poses arrive unreliably and may beat the turn change: when the host took none of the taps,
    // try again with every die in play; it refuses any that are not this side's.
    const bool stalled = tapped && !tabbed && !tabs->rollEnabled && now - tappedAt > RETRY_SECONDS;
    if (!tapped || stalled) {
        TapDice(*human, stalled);
        tapped = true;
        tappedAt = now;
        thrown.clear();
        ++actions;
        return;
    }
    if (tabbed || !tabs->rollEnabled) {
        return;
    }
    tabbed = true;
    if (wantsPass && tabs->passEnabled) {
        human->PassTapped();
    } else {
        human->RollTapped();
    }
}

}  // namespace sixdice
