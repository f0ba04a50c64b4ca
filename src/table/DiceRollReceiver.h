#pragma once

#include <vector>

namespace sixdice {

class DiceGroup;
class Entity;

// What the dice roller needs of the dice player on its entity; the match's dice player implements it.
class DiceRollReceiver {
public:
    virtual ~DiceRollReceiver() = default;
    // This side's dice group, as the board group registers it.
    virtual DiceGroup* BoardDiceGroup() = 0;
    // Every die has settled and been read.
    virtual void ReportDiceRoll(const std::vector<Entity*>& dice) = 0;
};

}  // namespace sixdice
