#include "table/DieStateController.h"

#include "platform/core/Entity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "table/DiePhysicsHandler.h"

namespace sixdice {

void DieStateController::Start() {
    rb = GetEntity().GetComponent<RigidBody>();
}

void DieStateController::DisablePhysics() {
    if (auto* handler = GetEntity().GetComponent<DiePhysicsHandler>()) {
        handler->SetEnabled(false);
    }
    if (auto* collider = GetEntity().GetComponent<BoxCollider>()) {
        collider->SetEnabled(false);
    }
}

}  // namespace sixdice
