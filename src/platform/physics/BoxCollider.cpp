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
    }
}

void BoxCollider::OnEnable() {
    if (world_ != nullptr) {
        world_->AddCollider(*this);
    }
}

void BoxCollider::OnDisable() {
    if (world_ != nullptr) {
        world_->RemoveCollider(*this);
    }
}

}  // namespace sixdice
