#pragma once

#include "platform/core/Math.h"

namespace sixdice {

class Entity;
class RigidBody;

// One carried move: 0.8 s of eased travel to a target pose, lifted along the parabola curve by the
// share of horizontal distance covered. Stepped once per frame by its caller.
class ParabolaObjectMover {
public:
    ParabolaObjectMover(Entity& entity, const Vec3& targetPosition, const Quat& targetRotation);

    // One step; true while the move goes on.
    bool Moving();
    float FlatDistance() const;

    Entity* transform;
    RigidBody* rb;
    Vec3 originPosition;
    Vec3 targetPosition;
    float totalFlatDistance;
    Quat originRotation;
    Quat targetRotation;
    float duration = 0.8f;
    float timer = 0.0f;
};

}  // namespace sixdice
