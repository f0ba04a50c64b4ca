#include "app/netplay/RemoteMatchBot.h"

#include <algorithm>

#include "app/netplay/OwnThrowReader.h"
#include "app/scene/HeadlessHooks.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "rules/DiceAIBasic.h"
#include "rules/ScoreSetResult.h"
#include "table/Constants.h"
#include "table/DieStateController.h"

namespace sixdice {

namespace {
constexpr double RETRY_SECONDS = 2.0;
// A person reads the faces once the dice on their screen have stopped: poses arrive a little
// behind the host's tabs.
constexpr double STILL_SECONDS = 0.5;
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
    reader->AddFreeDice(reader->Thrown(), true, passedOver, pool);
    if (ScoreSetResult(pool).potentialScore <= 0) {
        reader->AddFreeDice(GetScene().FindAllWithTag(Constants::TAGS::DIE), false, passedOver, pool);
    }
    if (ScoreSetResult(pool).potentialScore <= 0 && !passedOver.empty()) {
        // Everything left out and nothing to pick: start over on fresh readings.
        passedOver.clear();
        reader->AddFreeDice(reader->Thrown(), true, passedOver, pool);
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
    reader->ForgetThrow();
    lastTaps.clear();
    passedOver.clear();
}

void RemoteMatchBot::Update() {
    GameHandler* handler = GameHandler::singleton;
    const bool playing = handler != nullptr && handler->gameInProgress.Get();
    const bool onTurn = playing && handler->gameStateStruct.currentPlayerTurn == side;
    HumanPlayerInterface* human = FindOwnHuman();
    if (asksForCoach && !askedForCoach && playing && human != nullptr) {
        askedForCoach = true;
        human->RequestCoach();
    }
    if (!onTurn || human == nullptr || tabs == nullptr || reader == nullptr) {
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
    if (now - reader->LastMotionAt() < STILL_SECONDS) {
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
