#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::ui2d {

// The placement of an element inside its parent's rectangle, in interface units with y down.
// Anchors are fractions of the parent (0,0 top left, 1,1 bottom right). When both anchors of an axis
// meet, sizeDelta is the size; when they differ, sizeDelta is added to the anchored span.
// anchoredPosition moves the pivot away from the point between the anchors that the pivot names.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Fills the parent, with `inset` units free on every side.
    void Stretch(float inset = 0.0f);
    // Fixed size at one anchor point; the pivot follows the anchor (a top-left anchor pins the top-left).
    void Pin(Vec2 anchor, Vec2 size, Vec2 position = Vec2(0.0f));

    // This element's rectangle inside a parent rectangle, both in the parent's units.
    Rect RectIn(const Rect& parent) const;
};

}  // namespace sixdice::ui2d
