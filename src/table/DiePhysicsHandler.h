#pragma once

#include <array>

#include "platform/core/FrameTask.h"
#include "platform/core/Math.h"
#include "platform/netfw/NetComponent.h"
#include "rules/DieFace.h"
#include "table/DieRotationData.h"
#include "table/DieState.h"

namespace sixdice {

class DieStateController;
class RigidBody;

// Owner of a die's physical behaviour: its state, locking, the throw impulse, noticing rest, reading
// the top face once per rest, nudging a die that rests on an edge or on something, and the carried
// move along an arc. Networked but with nothing of its own on the wire: only the host simulates dice.
class DiePhysicsHandler : public NetComponent, public DieFace {
public:
    // Row index is the face value minus one.
    static const std::array<DieRotationData, 6> DIE_ROTATIONS;

    RigidBody* rb = nullptr;
    bool asleepForMinimum = false;
    DieStateController* dieStateController = nullptr;

    DieState State() const { return state; }
    void State(DieState newState);

    void Lock();
    void Unlock();
    void AddForce(const Vec3& force, const Vec3& torque);
    // The caller starts the task on its own component.
    FrameTask Move(Vec3 targetPosition, Quat targetRotation, DieState endState, float delay);
    void Nudge();
    int GetNumber(const Vec3& referenceVectorUp, float epsilonDeg) const;
    // Ends a throw that would not settle: the die lies locked at `position` with the face nearest to
    // up on top, read and counted as settled.
    void SettleAt(const Vec3& position);

    float SleepTimer() const { return sleepTimer; }
    // Nudges that moved the die (a locked die ignores them); for measurements only.
    int NudgeCount() const { return nudgeCount; }

protected:
    void Awake() override;
    void Update() override;

private:
    DieState state = DieState::Ready;
    float sleepMinimum = 0.25f;
    float angleForgiveness = 25.0f;
    bool reported = false;
    float sleepTimer = 0.0f;
    int nudgeCount = 0;
};

}  // namespace sixdice
