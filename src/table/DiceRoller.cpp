/*
 * Throws a side's dice from their start positions, polls them each frame and hands the result to
 * the receiver. SetupDice must come first: it supplies the set that Update watches and the indexes
 * that pick start positions. A roll then ends in one of two ways, with the set settled or the time
 * limit spent, and both go through the same report. The flag reportedDice keeps a finished roll
 * from being reported again on later frames.
 */
#include "table/DiceRoller.h"

#include <algorithm>
#include <string>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "table/Constants.h"
#include "table/DiceGroup.h"
#include "table/DiceRollReceiver.h"
#include "table/DiePhysicsHandler.h"
#include "table/PlayerDiceSet.h"

namespace sixdice {

namespace {
constexpr float FELL_OFF_HEIGHT = -10.0f;
// A die's sleep flag is not believed until this long after the latest throw.
constexpr float MINIMUM_ROLL_SECONDS = 0.5f;

// Where a die rests on the felt below `above`: on the first surface of the default layer (the floor).
Vec3 RestingPointBelow(const Vec3& above, const Entity& die) {
    const auto* collider = die.GetComponent<BoxCollider>();
    const float halfHeight = collider != nullptr ? collider->size.y * 0.5f : 0.5f;
    constexpr float RAY_LENGTH = 100.0f;
    if (PhysicsWorld* world = PhysicsWorld::Of(die.GetScene())) {
        // The ray starts 50 above the given point and so reaches 50 below it. A die 1 high over a
        // surface at y 2 gets its centre at 2.5; with no hit the surface is taken to be at y 0.
        const Vec3 origin(above.x, above.y + RAY_LENGTH * 0.5f, above.z);
        if (const auto hit = world->Raycast(origin, -VEC_UP, RAY_LENGTH, LayerBit(0), false)) {
            return Vec3(above.x, hit->point.y + halfHeight, above.z);
        }
    }
    return Vec3(above.x, halfHeight, above.z);
}
}  // namespace

void DiceRoller::Start() {
    dicePlayer = GetEntity().GetComponent<DiceRollReceiver>();
    if (diceGroup == nullptr && dicePlayer != nullptr) {
        diceGroup = dicePlayer->BoardDiceGroup();
    }
}

void DiceRoller::SetupDice(PlayerDiceSet& set) {
    playerDiceSet = &set;
    int i = 0;
    for (Entity* die : set.dice) {
        die->layer = Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
        if (auto* handler = die->GetComponent<DiePhysicsHandler>()) {
            handler->indexInGroup = i;
            handler->Lock();
        }
        i += 1;
    }
}

void DiceRoller::RollDice(const std::vector<Entity*>& diceToThrow) {
    dice = diceToThrow;
    // Only a new roll restarts this clock. A die thrown again after falling off does not, so
    // repeated falls cannot put off the time limit.
    rollTimer = 0.0f;
    for (Entity* die : dice) {
        ThrowDie(*die);
    }
}

void DiceRoller::ThrowDie(Entity& die) {
    auto* handler = die.GetComponent<DiePhysicsHandler>();
    if (handler == nullptr) {
        Log::Error("DiceRoller: \"" + die.name + "\" is not a die");
        return;
    }
    // The group may not have been registered yet when Start ran, so the lookup is tried again
    // here.
    if (diceGroup == nullptr && dicePlayer != nullptr) {
        diceGroup = dicePlayer->BoardDiceGroup();
    }
    if (diceGroup == nullptr) {
        Log::Error("DiceRoller: no dice group to throw \"" + die.name + "\" from");
        return;
    }
    // One clock serves the whole set: throwing a single die again makes all of them wait the
    // minimum time anew.
    timer = 0.0f;
    ResetDiePosition(die, handler->indexInGroup);
    // Must follow ResetDiePosition, which sets the flag to true; in the other order the throw
    // would never be reported.
    reportedDice = false;
    const Vec3 force = diceGroup->ThrowForce();
    const Vec3 torque = diceGroup->ThrowTorque();
    handler->AddForce(force, torque);
}

void DiceRoller::ResetDiePosition(Entity& die, int index) {
    auto* handler = die.GetComponent<DiePhysicsHandler>();
    if (handler != nullptr) {
        handler->Lock();
        handler->State(DieState::Ready);
    }
    if (diceGroup != nullptr && index >= 0 && index < static_cast<int>(diceGroup->startPositions.size()) &&
        diceGroup->startPositions[static_cast<size_t>(index)] != nullptr) {
        die.SetPosition(diceGroup->startPositions[static_cast<size_t>(index)]->Position());
    } else {
        Log::Error("DiceRoller: no start position " + std::to_string(index));
    }
    if (diceGroup != nullptr) {
        die.SetRotation(diceGroup->RandomAlignedRotation());
    }
    die.layer = Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
    reportedDice = true;
}

void DiceRoller::ReportFinishedRoll() {
    // Set before the receiver is called, so that a new throw started from inside the call keeps
    // its own false.
    reportedDice = true;
    if (dicePlayer != nullptr) {
        dicePlayer->ReportDiceRoll(dice);
    }
}

void DiceRoller::Update() {
    if (playerDiceSet == nullptr || playerDiceSet->dice.empty()) {
        return;
    }
    bool allSettled = true;
    // The whole set is watched, up to six dice, while the report carries just the dice last given
    // to RollDice.
    const size_t count = std::min<size_t>(6, playerDiceSet->dice.size());
    for (size_t i = 0; i < count; ++i) {
        Entity* die = playerDiceSet->dice[i];
        const auto* handler = die->GetComponent<DiePhysicsHandler>();
        if (handler == nullptr || !handler->asleepForMinimum || timer < MINIMUM_ROLL_SECONDS) {
            allSettled = false;
        }
        if (die->Position().y <= FELL_OFF_HEIGHT) {
            ThrowDie(*die);
        }
    }
    // The time is tested again because the loop may have thrown a fallen die after finding it
    // asleep; that put the timer back to 0, and the roll must go on.
    if (allSettled && !reportedDice && timer >= MINIMUM_ROLL_SECONDS) {
        ReportFinishedRoll();
    } else if (!reportedDice && rollTimer >= THROW_TIME_LIMIT_SECONDS) {
        EndUnsettledRoll();
    }
    timer += GetScene().Time().realDeltaTime;
    rollTimer += GetScene().Time().realDeltaTime;
}

void DiceRoller::EndUnsettledRoll() {
    int ended = 0;
    const size_t count = std::min<size_t>(6, playerDiceSet->dice.size());
    for (size_t i = 0; i < count; ++i) {
        Entity& die = *playerDiceSet->dice[i];
        auto* handler = die.GetComponent<DiePhysicsHandler>();
        // Dice already asleep keep their place and face; the index is checked because it picks the
        // start position below.
        if (handler == nullptr || handler->asleepForMinimum || diceGroup == nullptr ||
            handler->indexInGroup < 0 ||
            handler->indexInGroup >= static_cast<int>(diceGroup->startPositions.size())) {
            continue;
        }
        const Vec3 start = diceGroup->startPositions[static_cast<size_t>(handler->indexInGroup)]->Position();
        // Each die is laid under its own start position, keeping that x and z, rather than where
        // it got stuck.
        handler->SettleAt(RestingPointBelow(start, die));
        die.layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
        ++ended;
    }
    Log::Error("DiceRoller: the throw did not settle within " +
               std::to_string(static_cast<int>(THROW_TIME_LIMIT_SECONDS)) + " s; " + std::to_string(ended) +
               " dice were laid on the table as they lay nearest to a face");
    // Reported even when no die could be laid, so the receiver is not left waiting.
    ReportFinishedRoll();
}

}  // namespace sixdice
