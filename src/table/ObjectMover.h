#pragma once

#include "platform/core/AnimationCurve.h"
#include "platform/core/Math.h"

namespace sixdice {

class Entity;

// One eased slide of an entity's local position on real time, so a paused or slowed game clock
// never slows it. The curve maps the elapsed share of the move to the share of the distance;
// values outside 0..1 overshoot.
class ObjectMover {
public:
    ObjectMover(Entity& entity, float moveDuration, const Vec3& offset, AnimationCurve velocityCurve);

    Entity* transform;
    float moveDuration;
    Vec3 startPosition;
    Vec3 endPosition;
    double startTime;
    AnimationCurve velocityCurve;

    // One step; true while the move goes on. The last step lands exactly on endPosition.
    bool DidMove();
};

}  // namespace sixdice
