/*
 * Keeps a value within its range and moves the fill and handle to match. Drags become a fraction
 * of the width, then go through SetNormalizedValue and SetValue, so they share its clamping and
 * notification.
 */
#include "platform/ui2d/Slider.h"

#include <algorithm>
#include <cmath>

namespace sixdice::ui2d {

float Slider::Clamp(float value) const {
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    if (std::isnan(value)) {
        value = low;
    }
    value = std::clamp(value, low, high);
    return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    const float clamped = Clamp(value);
    // An unchanged value stops here, so listeners are not called again.
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    UpdateVisuals();
    m_OnValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) {
        return 0.0f;
    }
    // A reversed range works too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue + std::clamp(normalized, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::DragTo(const PointerContext& pointer) {
    if (pointer.elementRect.width <= 0.0f) {
        return;
    }
    // A pointer at x 150 on a rectangle starting at 100 and 200 wide gives 0.25.
    SetNormalizedValue((pointer.position.x - pointer.elementRect.x) / pointer.elementRect.width);
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (fillRect != nullptr) {
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = t;
    }
    if (handleRect != nullptr) {
        handleRect->anchorMin.x = t;
        handleRect->anchorMax.x = t;
    }
}

}  // namespace sixdice::ui2d
