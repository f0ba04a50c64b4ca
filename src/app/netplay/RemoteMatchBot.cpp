#include "app/netplay/RemoteMatchBot.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "app/scene/HeadlessHooks.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "rules/DiceAIBasic.h"
#include "rules/ScoreSetResult.h"
#include "table/Constants.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"

namespace sixdice {

namespace {
constexpr float FACE_FORGIVENESS_DEGREES = 25.0f;
constexpr double RETRY_SECONDS = 2.0;
// A person reads the faces once the dice on their screen have stopped: poses arrive a little
// behind the host's tabs.
constexpr double STILL_SECONDS = 0.5;
constexpr float STILL_DISTANCE = 1e-3f;
constexpr float STILL_ROTATION_DOT = 0.99999f;

int InBoundsLayer() {
    static const int layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    return layer;
}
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

// Every throw first carries its dice off the table, so only this side's dice land on the felt from
// off it during its turn. Movement is no guide (this throw pushes the other side's dice about, and
// their last poses may still be arriving), and neither is the layer alone: a die set aside on the
// top rail can keep the in-bounds layer.
void RemoteMatchBot::TrackThrownDice(bool onTurn) {
    const double now = GetScene().Time().realTime;
    for (Entity* die : GetScene().FindAllWithTag(Constants::TAGS::DIE)) {
        const Vec3 position = die->Position();
        const Quat rotation = die->Rotation();
        auto [pose, first] = lastPoses.try_emplace(die, position, rotation);
        if (first || glm::distance(pose->second.first, position) > STILL_DISTANCE ||
            std::abs(glm::dot(pose->second.second, rotation)) < STILL_ROTATION_DOT) {
            lastMotionAt = now;
        }
        pose->second = {position, rotation};
        if (!onTurn) {
            continue;
        }
        if (!OnTheFelt(*die)) {
            seenOffTheFelt.insert(die);
        } else if (seenOffTheFelt.contains(die) && die->layer == InBoundsLayer() &&
                   std::find(thrown.begin(), thrown.end(), die) == thrown.end()) {
            thrown.push_back(die);
        }
    }
}

bool RemoteMatchBot::OnTheFelt(const Entity& die) const {
    const auto* box = playArea != nullptr ? playArea->GetComponent<BoxCollider>() : nullptr;
    if (box == nullptr) {
        return true;
    }
    const Vec3 local = glm::inverse(playArea->Rotation()) * (die.Position() - playArea->Position());
    return std::abs(local.x) <= box->size.x * 0.5f && std::abs(local.z) <= box->size.z * 0.5f;
}

void RemoteMatchBot::AddCandidates(const std::vector<Entity*>& dice, bool selectedToo,
                                   std::vector<Entity*>& pool) const {
    for (Entity* die : dice) {
        auto* physics = die->GetComponent<DiePhysicsHandler>();
        auto* state = die->GetComponent<DieStateController>();
        if (physics == nullptr || state == nullptr || die->layer != InBoundsLayer() ||
            (state->isSelected.Get() && !selectedToo) || passedOver.contains(die) || !OnTheFelt(*die) ||
            std::find(pool.begin(), pool.end(), die) != pool.end()) {
            continue;
        }
        // Only the host reads faces; a client reads them from the pose it was sent.
        physics->dieValue = physics->GetNumber(VEC_UP, FACE_FORGIVENESS_DEGREES);
        pool.push_back(die);
    }
}

void RemoteMatchBot::TapDice(HumanPlayerInterface& human, bool retry) {
    // The host decides what is ours; a pick it refused is not offered again in this throw.
    for (const Entity* die : lastTaps) {
        const auto* state = die->GetComponent<DieStateController>();
        if (state != nullptr && !state->isSelected.Get()) {
            passedOver.insert(die);
        }
    }
    // A throw clears its dice's selection, so a selected die of this throw is one the host took.
    std::vector<Entity*> pool;
    AddCandidates(thrown, true, pool);
    if (ScoreSetResult(pool).potentialScore <= 0) {
        AddCandidates(GetScene().FindAllWithTag(Constants::TAGS::DIE), false, pool);
    }
    if (ScoreSetResult(pool).potentialScore <= 0 && !passedOver.empty()) {
        // Everything left out and nothing to pick: start over on fresh readings.
        passedOver.clear();
        AddCandidates(thrown, true, pool);
    }
    const GameStateStruct& state = GameHandler::singleton->gameStateStruct;
    const PlayerPointsStruct& own = side == PlayerType::Opponent ? state.opponentPoints : state.playerPoints;
    const AIAction action =
        DiceAIBasic::Act(state.gameOptions.pointsToStart, state.gameOptions.winningScore,
                         ScoreSetResult(pool), own.bankedPoints, own.roundPoints, GetScene().GetRandom());
    // Tap until the selection is the pick, taking back what an earlier try left selected.
    std::vector<Entity*> toSelect;
    std::vector<Entity*> toDeselect;
    std::vector<Entity*> selected;
    for (Entity* die : pool) {
        const bool wanted = std::find(action.diceToSelect.begin(), action.diceToSelect.end(), die) !=
                            action.diceToSelect.end();
        const bool isSelected = die->GetComponent<DieStateController>()->isSelected.Get();
        if (isSelected) {
            selected.push_back(die);
        }
        if (wanted != isSelected) {
            (wanted ? toSelect : toDeselect).push_back(die);
        }
    }
    if (retry && toSelect.empty() && toDeselect.empty()) {
        // The host took every tap yet does not score the pick: it read one of these dice as
        // another face. Take the pick back and leave it out of the next one.
        toDeselect = selected;
        passedOver.insert(selected.begin(), selected.end());
    }
    for (Entity* die : toDeselect) {
        human.DieClicked(die);
    }
    for (Entity* die : toSelect) {
        human.DieClicked(die);
    }
    lastTaps = toSelect;
    wantsPass = action.actionType == AIActionType::Pass;
}

void RemoteMatchBot::ForgetTurn() {
    seenOffTheFelt.clear();
    thrown.clear();
    lastTaps.clear();
    passedOver.clear();
}

void RemoteMatchBot::Update() {
    GameHandler* handler = GameHandler::singleton;
    const bool playing = handler != nullptr && handler->gameInProgress.Get();
    const bool onTurn = playing && handler->gameStateStruct.currentPlayerTurn == side;
    TrackThrownDice(onTurn);
    HumanPlayerInterface* human = FindOwnHuman();
    if (asksForCoach && !askedForCoach && playing && human != nullptr) {
        askedForCoach = true;
        human->RequestCoach();
    }
    if (!onTurn || human == nullptr || tabs == nullptr) {
        ForgetTurn();
        tapped = false;
        tabbed = false;
        return;
    }
    if (!tabs->shown) {
        tapped = false;
        tabbed = false;
        return;
    }
    const double now = GetScene().Time().realTime;
    if (now - lastMotionAt < STILL_SECONDS) {
        return;
    }
    // A die the host does not count as ours, or a face it read otherwise, leaves the Roll tab off:
    // look again a little later.
    const bool stalled = tapped && !tabbed && !tabs->rollEnabled && now - tappedAt > RETRY_SECONDS;
    if (!tapped || stalled) {
        TapDice(*human, stalled);
        tapped = true;
        tappedAt = now;
        ++actions;
        return;
    }
    if (tabbed || !tabs->rollEnabled) {
        return;
    }
    tabbed = true;
    ForgetTurn();
    if (wantsPass && tabs->passEnabled) {
        human->PassTapped();
    } else {
        human->RollTapped();
    }
}

}  // namespace sixdice
