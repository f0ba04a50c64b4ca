/*
 * Interpolates a panel's anchored position over real time, shaped by a curve. The constructor
 * fixes the start place and start time, and the owner then calls DidMove once a frame until it
 * returns false.
 */
#include "ui/pages/CanvasMover.h"

#include <utility>

#include "platform/core/Scene.h"
#include "platform/ui2d/RectTransform.h"

namespace sixdice {

// The initialiser for startPosition reads rectTransform, so rectTransform must stay declared
// before it in the class.
CanvasMover::CanvasMover(Entity& entity, Vec2 endPosition, float moveDuration, AnimationCurve velocityCurve)
    : rectTransform(entity.GetComponent<ui2d::RectTransform>()),
      moveDuration(moveDuration),
      startPosition(rectTransform != nullptr ? rectTransform->anchoredPosition : endPosition),
      endPosition(endPosition),
      startTime(entity.GetScene().Time().realTime),
      velocityCurve(std::move(velocityCurve)),
      scene_(&entity.GetScene()) {}

bool CanvasMover::DidMove() {
    if (rectTransform == nullptr) {
        return false;
    }
    // A zero duration would divide by zero; it means "be there now".
    const double t = moveDuration > 0.0f ? (scene_->Time().realTime - startTime) / moveDuration : 1.0;
    if (t >= 1.0) {
        rectTransform->anchoredPosition = endPosition;
        return false;
    }
    // With a duration of 0.5 and 0.125 seconds elapsed, t is 0.25, and a linear curve puts the
    // panel a quarter of the way along.
    const float progress = velocityCurve.Evaluate(static_cast<float>(t));
    rectTransform->anchoredPosition = startPosition + (endPosition - startPosition) * progress;
    return true;
}

}  // namespace sixdice
