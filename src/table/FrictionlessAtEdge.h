#pragma once

#include <limits>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsListener.h"

namespace sixdice {

class BoxCollider;

// A die pressed against a side wall loses its friction in short windows until it slides off,
// so it does not stay propped up against the wall.
class FrictionlessAtEdge : public Component, public PhysicsListener {
public:
    bool enableFrictionless = true;
    PhysicMaterialPtr frictionlessMat;
    // Real time of the last side-wall contact; far past at first, so one lone contact never counts
    // as a lasting one.
    double physicsTimer = std::numeric_limits<double>::lowest();
    BoxCollider* physicsCollider = nullptr;
    PhysicMaterialPtr defaultPhysicsMat;

    void OnCollisionStay(const Collision& collision) override;

protected:
    void Awake() override;

private:
    FrameTask ChangePhysics();
};

}  // namespace sixdice
