/*
 * Turns face values into dice entities and reads faces or positions back from them. Dice numbers
 * each die by its place in the input, so Indexes can show which inputs a selection holds and in
 * what order.
 */
#pragma once

#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "rules/PlainDie.h"

namespace sixdice::testing {

// Plain dice on a scratch scene, for scoring face values without a table.
class DiceFixture {
public:
    DiceFixture() : scene(clock, 7) {}

    // The scene owns the dice, so the returned pointers must not outlive the fixture. Each call
    // adds new entities and leaves earlier ones in place.
    std::vector<Entity*> Dice(const std::vector<int>& values) {
        std::vector<Entity*> dice;
        for (size_t i = 0; i < values.size(); ++i) {
            Entity& die = scene.CreateEntity("Die");
            die.AddComponent<PlainDie>(static_cast<int>(i), values[i]);
            dice.push_back(&die);
        }
        return dice;
    }

    static std::vector<int> Values(const std::vector<Entity*>& dice) {
        std::vector<int> values;
        for (const Entity* die : dice) {
            values.push_back(die->GetComponent<PlainDie>()->dieValue);
        }
        return values;
    }

    static std::vector<int> Indexes(const std::vector<Entity*>& dice) {
        std::vector<int> indexes;
        for (const Entity* die : dice) {
            indexes.push_back(die->GetComponent<PlainDie>()->indexInGroup);
        }
        return indexes;
    }

    // Declared before scene, whose constructor takes it.
    ManualClock clock;
    Scene scene;
};

}  // namespace sixdice::testing
