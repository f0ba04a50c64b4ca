#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice::render {

// Shows the MeshRenderer on the same entity over the interface instead of through the camera: the
// mesh fills a window rectangle, turned by its entity's rotation and lit by the scene's light, so a
// 2D screen can show a real 3D object (the die just won).
class InterfaceModel : public Component {
public:
    // Window pixels as the interface measures them: left, top, width, height.
    Vec4 windowRect{0.0f};
};

}  // namespace sixdice::render
