#pragma once

#include <vector>

#include "platform/netfw/NetComponent.h"

namespace sixdice {

class DiceGroup;
class DiceRollReceiver;
class Entity;
struct PlayerDiceSet;

// Throws a player's dice from its side, re-throws any die that falls off the table, and reports the
// roll once all six dice have rested long enough. Networked but with nothing of its own on the wire.
class DiceRoller : public NetComponent {
public:
    // Real seconds a roll may take, re-throws included. Throws settle within a few seconds, nudges
    // and re-throws of fallen dice within a few more; past this the physics cannot settle them (as
    // with broken authored numbers) and the roll is ended rather than waited on for ever.
    static constexpr float THROW_TIME_LIMIT_SECONDS = 30.0f;

    DiceRollReceiver* dicePlayer = nullptr;
    DiceGroup* diceGroup = nullptr;
    PlayerDiceSet* playerDiceSet = nullptr;
    std::vector<Entity*> dice;

    void SetupDice(PlayerDiceSet& set);
    void RollDice(const std::vector<Entity*>& diceToThrow);
    void ThrowDie(Entity& die);
    void ResetDiePosition(Entity& die, int index);
    void ReportFinishedRoll();

    bool ReportedDice() const { return reportedDice; }
    float Timer() const { return timer; }
    float RollSeconds() const { return rollTimer; }

protected:
    void Start() override;
    void Update() override;

private:
    // Lays every die that has not settled flat on the felt below its start position, and reports.
    void EndUnsettledRoll();

    bool reportedDice = true;
    float timer = 0.0f;
    // Since RollDice; a re-throw of a fallen die does not restart it.
    float rollTimer = 0.0f;
};

}  // namespace sixdice
