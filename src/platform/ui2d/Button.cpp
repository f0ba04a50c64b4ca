/*
 * Turns a release over an interactable button into a click.
 */
#include "platform/ui2d/Button.h"

namespace sixdice::ui2d {

void Button::OnReleased(const PointerContext& pointer) {
    if (pointer.over && Interactable()) {
        m_OnClick.Invoke();
    }
}

}  // namespace sixdice::ui2d
