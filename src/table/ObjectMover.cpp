/*
 * Slides an entity from its local position at construction to that position plus an offset.
 * DidMove derives each position from the real time since construction rather than adding steps, so
 * uneven calls do not change the pace.
 */
#include "table/ObjectMover.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"

namespace sixdice {

ObjectMover::ObjectMover(Entity& entity, float duration, const Vec3& offset, AnimationCurve curve)
    : transform(&entity),
      moveDuration(duration),
      startPosition(entity.LocalPosition()),
      endPosition(entity.LocalPosition() + offset),
      startTime(entity.GetScene().Time().realTime),
      velocityCurve(std::move(curve)) {}

bool ObjectMover::DidMove() {
    const double now = transform->GetScene().Time().realTime;
    // A zero duration is a jump, not a division by zero.
    const float t = moveDuration > 0.0f ? static_cast<float>((now - startTime) / moveDuration) : 1.0f;
    const float progress = velocityCurve.Empty() ? t : velocityCurve.Evaluate(t);
    const Vec3 position = startPosition + (endPosition - startPosition) * progress;
    // Arriving exactly at the end also finishes the move early, so a zero offset is done on the
    // first step.
    if (t >= 1.0f || position == endPosition) {
        transform->SetLocalPosition(endPosition);
        return false;
    }
    transform->SetLocalPosition(position);
    return true;
}

}  // namespace sixdice
