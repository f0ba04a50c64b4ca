#pragma once

#include "platform/core/AnimationCurve.h"
#include "platform/core/Math.h"

namespace sixdice {

class Entity;
class Scene;

namespace ui2d {
class RectTransform;
}

// One slide of a panel's anchored position on real time. A slide that starts mid-way (after an
// interrupted one) starts where the panel stands and still takes the full duration.
class CanvasMover {
public:
    CanvasMover(Entity& entity, Vec2 endPosition, float moveDuration, AnimationCurve velocityCurve);

    // Moves the panel; true while the slide is still running. The last step lands exactly on the end.
    bool DidMove();

    ui2d::RectTransform* rectTransform;
    float moveDuration;
    Vec2 startPosition;
    Vec2 endPosition;
    double startTime;
    AnimationCurve velocityCurve;

private:
    const Scene* scene_;
};

}  // namespace sixdice
