/*
 * Gives window pixels per interface unit by comparing the window with the reference on each axis;
 * only the blended mode works in logarithms.
 */
#include "platform/ui2d/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace sixdice::ui2d {

float CanvasScaler::ScaleFactor(Vec2 windowSize) const {
    if (mode == Mode::ConstantPixelSize) {
        return 1.0f;
    }
    // The negated test also catches NaN, and keeps zero away from the divisions and log2.
    if (!(windowSize.x > 0.0f && windowSize.y > 0.0f && referenceResolution.x > 0.0f &&
          referenceResolution.y > 0.0f)) {
        return 1.0f;
    }
    const float widthScale = windowSize.x / referenceResolution.x;
    const float heightScale = windowSize.y / referenceResolution.y;
    if (mode == Mode::Expand) {
        return std::min(widthScale, heightScale);
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logScale = std::lerp(std::log2(widthScale), std::log2(heightScale), match);
    return std::exp2(logScale);
}

}  // namespace sixdice::ui2d
