#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace sixdice::ui2d {
struct DrawList;
}

namespace sixdice::render {

struct RenderList;

// A hash of everything one frame draws: the camera, the light, every mesh with its pose, material and
// outline, every world text, the interface's items and the screen size. Two frames with the same
// fingerprint look the same, so the second need not be drawn.
std::uint64_t FrameFingerprint(const RenderList& list, const ui2d::DrawList* ui, Vec2 screenSize);

}  // namespace sixdice::render
