#pragma once

#include "platform/core/Signal.h"
#include "platform/ui2d/Selectable.h"

namespace sixdice::ui2d {

// Clicks when a press is let go over the button while it is interactable; dragging off cancels.
class Button : public Selectable {
public:
    Signal<> m_OnClick;

protected:
    void OnReleased(const PointerContext& pointer) override;
};

}  // namespace sixdice::ui2d
