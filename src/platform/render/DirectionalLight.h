#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice::render {

enum class LightShadows { None, Hard, Soft };

// Sun-like light shining along its entity's forward axis. The renderer uses the first enabled one.
class DirectionalLight : public Component {
public:
    Vec4 color{1.0f, 0.97f, 0.92f, 1.0f};  // sRGB
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.75f;  // 0 no darkening .. 1 full darkness in shadow
};

}  // namespace sixdice::render
