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

protected:
    void Start() override;
    void Update() override;

private:
    bool reportedDice = true;
    float timer = 0.0f;
};

}  // namespace sixdice
