/*
 * Looks up the handlers of a player's dice by index and destroys the dice together. A slot may
 * hold null, and the lookups then give null instead of failing.
 */
#include "table/PlayerDiceSet.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"

namespace sixdice {

void PlayerDiceSet::Destroy() {
    for (Entity* die : dice) {
        if (die != nullptr) {
            die->GetScene().Destroy(*die);
        }
    }
    // Drops the pointers to the destroyed dice, so a second call does nothing.
    dice.clear();
}

std::vector<DiePhysicsHandler*> PlayerDiceSet::GetDiePhysicsHandlers() const {
    std::vector<DiePhysicsHandler*> handlers;
    for (Entity* die : dice) {
        // Null is pushed for a missing die or handler so that positions still match the die
        // indices.
        handlers.push_back(die != nullptr ? die->GetComponent<DiePhysicsHandler>() : nullptr);
    }
    return handlers;
}

DiePhysicsHandler* PlayerDiceSet::GetDiePhysicsHandler(int index) const {
    // The sign is checked before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(dice.size()) || dice[static_cast<size_t>(index)] == nullptr) {
        return nullptr;
    }
    return dice[static_cast<size_t>(index)]->GetComponent<DiePhysicsHandler>();
}

DieStateController* PlayerDiceSet::GetDieStateController(int index) const {
    if (index < 0 || index >= static_cast<int>(dice.size()) || dice[static_cast<size_t>(index)] == nullptr) {
        return nullptr;
    }
    return dice[static_cast<size_t>(index)]->GetComponent<DieStateController>();
}

}  // namespace sixdice
