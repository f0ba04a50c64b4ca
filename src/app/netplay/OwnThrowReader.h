#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Entity;

// What a joining device can tell of its own throw from what reaches it, the dice poses and their
// layers: every throw first carries its dice off the table, so the dice that landed on the felt from
// off it during its side's turn are its own. Their faces are read from the poses it was sent, since
// only the host reads faces.
class OwnThrowReader : public Component {
public:
    // The side this device plays; unset: the side of its local player, once there is one.
    std::optional<PlayerType> side;
    // The table's in-bounds trigger box: dice outside it (on the top rail) are set aside.
    const Entity* playArea = nullptr;

    std::optional<PlayerType> Side() const;
    bool OnTurn() const;
    // This turn's own dice, in the order they landed.
    const std::vector<Entity*>& Thrown() const { return thrown_; }
    // The real time at which a die last moved on this device.
    double LastMotionAt() const { return lastMotionAt_; }
    bool OnTheFelt(const Entity& die) const;
    // Adds the dice of `dice` that could be ours and free to tap (selected ones too, if asked), leaving
    // out `passedOver`, with their faces read.
    void AddFreeDice(const std::vector<Entity*>& dice, bool selectedToo,
                     const std::set<const Entity*>& passedOver, std::vector<Entity*>& pool) const;
    // This turn's own dice that are in play and not set aside, faces read.
    std::vector<Entity*> FreeDice() const;
    // Forgets the dice of this turn, as a new throw will tell them again.
    void ForgetThrow();

protected:
    void Update() override;

private:
    std::set<const Entity*> seenOffTheFelt_;
    std::vector<Entity*> thrown_;
    std::map<const Entity*, std::pair<Vec3, Quat>> lastPoses_;
    double lastMotionAt_ = 0.0;
};

}  // namespace sixdice
