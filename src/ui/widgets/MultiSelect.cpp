/*
 * Records the chosen index, moves the highlight to that button and then tells the listeners.
 */
#include "ui/widgets/MultiSelect.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"

namespace sixdice {

namespace {
ui2d::Image* FirstImageInside(const ui2d::Button* button) {
    return button != nullptr ? button->GetEntity().GetComponentInChildren<ui2d::Image>(true) : nullptr;
}
}  // namespace

void MultiSelect::Select(int index) {
    activeButtonIndex = index;
    for (ui2d::Button* button : buttons) {
        if (ui2d::Image* image = FirstImageInside(button)) {
            image->SetEnabled(false);
        }
    }
    // An index outside the row, such as -1, leaves the highlights off, yet it is still stored and
    // sent to the listeners.
    if (index >= 0 && static_cast<size_t>(index) < buttons.size()) {
        if (ui2d::Image* image = FirstImageInside(buttons[static_cast<size_t>(index)])) {
            image->SetEnabled(true);
        }
    }
    m_OnSelect.Invoke(index);
}

}  // namespace sixdice
