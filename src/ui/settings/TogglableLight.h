#pragma once

#include "platform/render/DirectionalLight.h"

namespace sixdice {

// A light whose shadows the settings switch, with the shadow mode it was authored with.
struct TogglableLight {
    explicit TogglableLight(render::DirectionalLight& _light)
        : light(&_light), defaultShadows(_light.shadows) {}

    render::DirectionalLight* light;
    render::LightShadows defaultShadows;
};

}  // namespace sixdice
