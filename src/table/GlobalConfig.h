#pragma once

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"

namespace sixdice {

// Curves shared by every carried move.
class GlobalConfig : public Component {
public:
    // Height of an arc over the share of horizontal distance covered (0..1); scaled by 4 units.
    AnimationCurve parabolaCurve;
    // Eased progress of an arc over the share of its duration (0..1).
    AnimationCurve easingCurve;
    static GlobalConfig* singleton;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace sixdice
