#pragma once

#include "platform/core/Math.h"

namespace sixdice::ui2d {

// Turns a window size into window pixels per interface unit, so a layout authored at the reference
// resolution fits phones and desktop windows alike.
struct CanvasScaler {
    enum class Mode {
        // The reference rectangle always fits inside the window; the other axis gains room.
        Expand,
        // Blends between fitting the width (0) and fitting the height (1) in log space, so halfway
        // between a window twice as wide and one twice as tall comes out at scale 1.
        MatchWidthOrHeight,
        // One unit is one pixel.
        ConstantPixelSize,
    };

    Vec2 referenceResolution{540.0f, 960.0f};
    Mode mode = Mode::Expand;
    float matchWidthOrHeight = 0.0f;

    // A window with no area (minimised) or a broken reference gives 1, never zero or infinity.
    float ScaleFactor(Vec2 windowSize) const;
};

}  // namespace sixdice::ui2d
