#pragma once

#include <string>

#include "platform/ui2d/Graphic.h"

namespace sixdice::ui2d {

// A line of text laid out in the element's rectangle; the renderer rasterises it.
// Labels let taps through by default so a label never steals a tap from the thing it names.
class TextLabel : public Graphic {
public:
    TextLabel() { raycastTarget = false; }

    std::string text;
    float fontSize = 24.0f;  // interface units
    TextAlign align = TextAlign::Center;

    void AddTo(DrawList& list, const ElementPlacement& placement) const override;
};

}  // namespace sixdice::ui2d
