#pragma once

#include "platform/core/Component.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::ui2d {

// Where and how strongly an element is drawn this frame, worked out by the canvas.
struct ElementPlacement {
    Rect windowRect;     // window pixels
    float alpha = 1.0f;  // product of the enclosing alpha groups
    float scale = 1.0f;  // window pixels per interface unit, for sizes such as fonts and corners
};

// Something visible on a canvas. The component being enabled is what shows it; `color` is the authored
// colour and `tint` the multiplier a button applies on top, so fades and disabled looks never fight.
class Graphic : public Component {
public:
    Color color;
    // Whether taps stop here. A transparent graphic still catches taps: the tap blocker relies on it.
    bool raycastTarget = true;

    const Color& Tint() const { return tint_; }
    void SetTint(const Color& tint) { tint_ = tint; }
    Color EffectiveColor(float alpha) const;

    virtual void AddTo(DrawList& list, const ElementPlacement& placement) const = 0;

private:
    Color tint_;
};

}  // namespace sixdice::ui2d
