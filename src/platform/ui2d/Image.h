#pragma once

#include <string>

#include "platform/ui2d/Graphic.h"

namespace sixdice::ui2d {

// A filled rectangle, or a texture tinted by `color` when `imageId` names one.
class Image : public Graphic {
public:
    std::string imageId;
    float cornerRadius = 0.0f;  // interface units

    void AddTo(DrawList& list, const ElementPlacement& placement) const override;
};

}  // namespace sixdice::ui2d
