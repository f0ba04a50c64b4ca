/*
 * Fires clickAction when this frame's accepted press hits this entity. The checks in Start only
 * log and do not stop later taps; Update takes its ray from PointerRayThisFrame, so camera motion
 * and open pages silence these targets as they do die taps.
 */
#include "table/ClickableCollider.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "table/ClickHandler.h"
#include "table/Constants.h"

namespace sixdice {

void ClickableCollider::Start() {
    boxCollider = GetEntity().GetComponent<BoxCollider>();
    if (boxCollider == nullptr || !boxCollider->isTrigger) {
        Log::Error(GetEntity().name + ": its box collider is not set to be a trigger");
    }
    if (clickAction.ListenerCount() == 0) {
        Log::Warning("ColliderToEventTrigger has 0 Listeners: " + GetEntity().name);
    }
}

void ClickableCollider::Update() {
    const std::optional<render::Ray> ray = PointerRayThisFrame(GetScene(), cameraRigController);
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    if (!ray || world == nullptr) {
        return;
    }
    const auto hit = world->Raycast(ray->origin, ray->direction, Constants::RAYCAST_RANGE,
                                    LayerBit(Constants::NameToLayer(Constants::LAYERS::CLICKABLE_UI)));
    // Another clickable in front gives a different entity, so of two overlapping targets only one
    // fires.
    if (hit && hit->entity == &GetEntity()) {
        clickAction.Invoke();
    }
}

}  // namespace sixdice
