#pragma once

#include <vector>

namespace sixdice {

class DiePhysicsHandler;
class DieStateController;
class Entity;

// A player's six die entities in index order.
struct PlayerDiceSet {
    PlayerDiceSet() { dice.reserve(6); }

    std::vector<Entity*> dice;

    void Destroy();
    std::vector<DiePhysicsHandler*> GetDiePhysicsHandlers() const;
    DiePhysicsHandler* GetDiePhysicsHandler(int index) const;
    DieStateController* GetDieStateController(int index) const;
};

}  // namespace sixdice
