/*
 * Works out an element's rectangle from anchors, pivot, offset and size, and offers two presets
 * that overwrite all five fields.
 */
#include "platform/ui2d/RectTransform.h"

namespace sixdice::ui2d {

void RectTransform::Stretch(float inset) {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    pivot = Vec2(0.5f);
    anchoredPosition = Vec2(0.0f);
    // The anchors span the whole parent, so the inset comes off twice: 10 units in a 100-wide
    // parent leave 80, centred by the middle pivot.
    sizeDelta = Vec2(-2.0f * inset);
}

void RectTransform::Pin(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchor;
    anchorMax = anchor;
    pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

Rect RectTransform::RectIn(const Rect& parent) const {
    const Vec2 parentMin(parent.x, parent.y);
    const Vec2 parentSize(parent.width, parent.height);
    const Vec2 spanMin = parentMin + anchorMin * parentSize;
    const Vec2 spanMax = parentMin + anchorMax * parentSize;
    const Vec2 size = (spanMax - spanMin) + sizeDelta;
    const Vec2 pivotPoint = spanMin + (spanMax - spanMin) * pivot + anchoredPosition;
    const Vec2 topLeft = pivotPoint - size * pivot;
    return Rect{topLeft.x, topLeft.y, size.x, size.y};
}

}  // namespace sixdice::ui2d
