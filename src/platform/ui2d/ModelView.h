#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/ui2d/Graphic.h"

namespace sixdice::ui2d {

// A 3D model drawn inside the element's rectangle, lit and seen from the front; the renderer knows
// the model by `modelId` (its mesh and material are given to the renderer by name).
class ModelView : public Graphic {
public:
    ModelView() { raycastTarget = false; }

    std::string modelId;
    Quat rotation = IdentityQuat();

    void AddTo(DrawList& list, const ElementPlacement& placement) const override;
};

}  // namespace sixdice::ui2d
