/*
 * Enters a collider into its scene's physics world while it is active and takes it out when it is
 * not. The registered_ flag keeps Awake and an OnEnable that follows it from adding it twice.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace sixdice {

void BoxCollider::Awake() {
    world_ = PhysicsWorld::Of(GetScene());
    if (world_ == nullptr) {
        Log::Error("BoxCollider on \"" + GetEntity().name + "\" has no physics world in its scene");
        return;
    }
    // Present from creation, so neighbours can reach the body while they wake up too.
    if (IsActiveAndEnabled()) {
        world_->AddCollider(*this);
        registered_ = true;
    }
}

void BoxCollider::OnEnable() {
    if (world_ != nullptr && !registered_) {
        world_->AddCollider(*this);
        registered_ = true;
    }
}

void BoxCollider::OnDisable() {
    if (world_ != nullptr && registered_) {
        // This frees the physics object, so a later enable adds a fresh one with a new id.
        world_->RemoveCollider(*this);
    }
    registered_ = false;
}

}  // namespace sixdice
