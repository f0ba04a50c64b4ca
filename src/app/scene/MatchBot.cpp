/*
 * Answers each throw of one human side with taps on that side's interface. Update reads the match
 * from the GameHandler singleton, finds the interface through the tagged player entities, lets
 * ComputerOpponent choose, and turns the choice into die, roll and pass taps. The handler's throw
 * counter ties the frames together, so one throw gets one answer.
 */
#include "app/scene/MatchBot.h"

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "rules/ComputerOpponent.h"

namespace sixdice {

HumanPlayerInterface* MatchBot::FindHuman() const {
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        auto* human = entity->GetComponent<HumanPlayerInterface>();
        if (human != nullptr && human->GetDicePlayer() != nullptr &&
            human->GetDicePlayer()->playerType.Get() == side) {
            return human;
        }
    }
    return nullptr;
}

void MatchBot::Update() {
    GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || !handler->gameInProgress ||
        handler->gameStateStruct.currentPlayerTurn != side) {
        return;
    }
    HumanPlayerInterface* human = FindHuman();
    DicePlayer* dicePlayer = human != nullptr ? human->GetDicePlayer() : nullptr;
    // Waits until the throw has settled and been scored. The counter check stops a second answer
    // to the same throw on later frames; starting from -1, even a count of 0 is new.
    if (dicePlayer == nullptr || dicePlayer->diceRolling || dicePlayer->passing ||
        !dicePlayer->lastScoreSetResult || lastThrowActedOn == handler->counters.throws) {
        return;
    }
    lastThrowActedOn = handler->counters.throws;
    const GameStateStruct& state = handler->gameStateStruct;
    const PlayerPointsStruct& own = side == PlayerType::Opponent ? state.opponentPoints : state.playerPoints;
    Random& random = GetScene().GetRandom();
    const PlayerPointsStruct& other =
        side == PlayerType::Opponent ? state.playerPoints : state.opponentPoints;
    const AIAction action = ComputerOpponent::Act(
        difficulty, state.gameOptions.pointsToStart, state.gameOptions.winningScore,
        *dicePlayer->lastScoreSetResult, own.bankedPoints, own.roundPoints, other.bankedPoints, random);
    for (Entity* die : action.diceToSelect) {
        human->DieClicked(die);
    }
    // A rate of zero draws nothing here, so a faultless bot takes no extra value from the scene's
    // shared random sequence.
    const bool mistake = mistakeRate > 0.0f && random.Value() < mistakeRate;
    if (mistake && !action.diceToSelect.empty()) {
        // The die is set aside once the roll below is accepted; tapping it again is refused then.
        human->RollTapped();
        human->DieClicked(action.diceToSelect.front());
        ++actions;
        return;
    }
    if (action.actionType == AIActionType::Pass) {
        human->PassTapped();
        if (mistake) {
            human->PassTapped();
        }
    }
    // A pass the rules refuse (points to start not reached) leaves a roll.
    if (!dicePlayer->passing) {
        human->RollTapped();
    }
    ++actions;
}

}  // namespace sixdice
