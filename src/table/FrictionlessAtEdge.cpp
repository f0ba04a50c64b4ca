/*
 * Detects lasting contact with a side wall by the real time between collision callbacks, then
 * swaps the collider to the frictionless material for a short window and back.
 */
#include "table/FrictionlessAtEdge.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "table/Constants.h"

namespace sixdice {

void FrictionlessAtEdge::Awake() {
    physicsCollider = GetEntity().GetComponent<BoxCollider>();
    if (physicsCollider != nullptr) {
        defaultPhysicsMat = physicsCollider->Material();
    }
}

void FrictionlessAtEdge::OnCollisionStay(const Collision& collision) {
    if (!enableFrictionless || collision.other == nullptr ||
        collision.other->tag != Constants::TAGS::SIDE_WALL) {
        return;
    }
    const double now = GetScene().Time().realTime;
    // Contacts at 5.00 and 5.02 count as lasting; after a gap of 0.5 the contact only restarts the
    // timer.
    if (now - physicsTimer <= 0.1) {
        StartTask(ChangePhysics());
    }
    physicsTimer = now;
}

FrameTask FrictionlessAtEdge::ChangePhysics() {
    co_await NextFrame();
    // Continuing contact starts more tasks while a window is open; they find the material already
    // changed and leave.
    if (physicsCollider == nullptr || physicsCollider->Material() != defaultPhysicsMat) {
        co_return;
    }
    physicsCollider->SetMaterial(frictionlessMat);
    // At time scale 0.5 this waits 0.05 scaled seconds, which is 0.1 real seconds.
    co_await WaitForSeconds(GetScene().Time().timeScale * 0.1);
    physicsCollider->SetMaterial(defaultPhysicsMat);
}

}  // namespace sixdice
