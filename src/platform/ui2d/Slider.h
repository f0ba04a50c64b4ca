#pragma once

#include "platform/core/Signal.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/Selectable.h"

namespace sixdice::ui2d {

// A horizontal slider: a press or drag anywhere on its rectangle sets the value from the pointer's x.
// The fill's right anchor and the handle's anchors follow the value.
class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;

    // Raised with the new value whenever a press, a drag or SetValue changes it.
    Signal<float> m_OnValueChanged;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    // Moves the fill and handle to the value; for when they are assigned after the value was set.
    void UpdateVisuals();

protected:
    void OnPressed(const PointerContext& pointer) override { DragTo(pointer); }
    void OnDragged(const PointerContext& pointer) override { DragTo(pointer); }

private:
    void DragTo(const PointerContext& pointer);
    float Clamp(float value) const;

    float value_ = 0.0f;
};

}  // namespace sixdice::ui2d
