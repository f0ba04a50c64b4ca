/*
 * Drives one die through throw, rest and reading. AddForce starts a throw, then Update watches the
 * body: the first asleep frame reads the top face into dieValue, and continued sleep grows
 * sleepTimer until asleepForMinimum turns true. A die asleep without a readable face, or too high
 * up, is nudged back into motion. Move and SettleAt lock the body instead, and neither unlocks it
 * again.
 */
#include "table/DiePhysicsHandler.h"

#include <limits>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "table/DieStateController.h"
#include "table/ParabolaObjectMover.h"

namespace sixdice {

// Opposite faces have opposite axes and add up to seven. SettleAt indexes this table by value - 1,
// so reordering rows would lay the wrong face on top.
const std::array<DieRotationData, 6> DiePhysicsHandler::DIE_ROTATIONS = {
    DieRotationData(1, Vec3(270.0f, 0.0f, 270.0f), VEC_FORWARD),
    DieRotationData(2, Vec3(180.0f, 0.0f, 90.0f), -VEC_RIGHT),
    DieRotationData(3, Vec3(0.0f, 180.0f, 0.0f), VEC_UP),
    DieRotationData(4, Vec3(180.0f, 0.0f, 0.0f), -VEC_UP),
    DieRotationData(5, Vec3(180.0f, 0.0f, 270.0f), VEC_RIGHT),
    DieRotationData(6, Vec3(90.0f, 0.0f, 90.0f), -VEC_FORWARD),
};

void DiePhysicsHandler::Awake() {
    dieStateController = GetEntity().GetComponent<DieStateController>();
    rb = GetEntity().GetComponent<RigidBody>();
    if (rb != nullptr) {
        rb->Sleep();
    }
    // Pushes the initial state into isVisible, so a die that starts as Ready starts hidden.
    State(state);
}

void DiePhysicsHandler::State(DieState newState) {
    state = newState;
    if (dieStateController != nullptr) {
        dieStateController->isVisible.Set(newState != DieState::Ready);
    }
}

void DiePhysicsHandler::Lock() {
    if (rb != nullptr) {
        rb->SetKinematic(true);
    }
}

void DiePhysicsHandler::Unlock() {
    if (rb != nullptr) {
        rb->SetKinematic(false);
    }
}

void DiePhysicsHandler::AddForce(const Vec3& force, const Vec3& torque) {
    // Must come before the impulses, because a locked die ignores them.
    Unlock();
    if (dieStateController != nullptr) {
        dieStateController->isSelected.Set(false);
    }
    State(DieState::Active);
    if (rb != nullptr) {
        rb->AddImpulse(force);
        rb->AddAngularImpulse(torque);
    }
}

FrameTask DiePhysicsHandler::Move(Vec3 targetPosition, Quat targetRotation, DieState endState, float delay) {
    Lock();
    // Assigned directly, not through State(), so isVisible keeps its value during and after the
    // move, even if endState is Ready.
    state = DieState::Moving;
    co_await WaitForSecondsRealtime(delay);
    ParabolaObjectMover mover(GetEntity(), targetPosition, targetRotation);
    co_await WaitWhile([&mover] { return mover.Moving(); });
    state = endState;
}

void DiePhysicsHandler::Nudge() {
    if (rb == nullptr) {
        return;
    }
    // One draw serves both axes, so the sideways push runs along a diagonal: a draw of 1 gives s =
    // 0.5 and an impulse of 5 up, 2.5 right and 2.5 forward.
    const float s = 0.5f * GetScene().GetRandom().Range(-1.0f, 1.0f);
    rb->AddImpulse(5.0f * (VEC_UP + s * VEC_RIGHT + s * VEC_FORWARD));
    if (!rb->IsKinematic()) {
        ++nudgeCount;
    }
}

// Turns the reference into the die's own frame and picks the face axis closest to it within
// epsilonDeg. With 25 degrees, a die tilted 45 degrees on an edge yields -1.
int DiePhysicsHandler::GetNumber(const Vec3& referenceVectorUp, float epsilonDeg) const {
    const Vec3 localUp = glm::inverse(GetEntity().Rotation()) * referenceVectorUp;
    float best = std::numeric_limits<float>::max();
    int index = -1;
    for (size_t i = 0; i < DIE_ROTATIONS.size(); ++i) {
        const float angle = AngleDegrees(localUp, DIE_ROTATIONS[i].sensorDirection);
        if (angle < best && angle <= epsilonDeg) {
            index = static_cast<int>(i);
            best = angle;
        }
    }
    return index == -1 ? -1 : DIE_ROTATIONS[static_cast<size_t>(index)].value;
}

void DiePhysicsHandler::SettleAt(const Vec3& position) {
    Lock();
    if (rb != nullptr) {
        rb->SetVelocity(Vec3(0.0f));
        rb->SetAngularVelocity(Vec3(0.0f));
    }
    // A tolerance of 180 degrees accepts even a die balanced on an edge, so the table lookup below
    // gets a real face.
    const int nearest = GetNumber(VEC_UP, 180.0f);
    GetEntity().SetPositionAndRotation(position,
                                       DIE_ROTATIONS[static_cast<size_t>(nearest - 1)].alignedQuaternion);
    dieValue = nearest;
    reported = true;
    sleepTimer = sleepMinimum;
    asleepForMinimum = true;
}

void DiePhysicsHandler::Update() {
    if (rb == nullptr) {
        return;
    }
    const bool asleep = rb->IsSleeping();
    // Latches the reading: dieValue is read once per rest and keeps the old face while the die
    // moves again.
    if (reported) {
        if (!asleep) {
            reported = false;
        }
    } else if (asleep) {
        dieValue = GetNumber(VEC_UP, angleForgiveness);
        reported = true;
    }
    if (asleep) {
        if (dieValue == -1) {
            Nudge();
        }
        // Resting this high means lying on another die or on an edge of the furniture.
        if (GetEntity().Position().y > 1.0f) {
            Nudge();
        }
        // Counts real time, so the time scale does not stretch the wait: at 0.1 s a frame, the
        // third asleep frame passes the 0.25 s minimum.
        sleepTimer += GetScene().Time().realDeltaTime;
    } else {
        sleepTimer = 0.0f;
    }
    asleepForMinimum = sleepTimer >= sleepMinimum;
}

}  // namespace sixdice
