/*
 * Follows a press from down to up or cancel and turns that state into a tint. Sliding off the
 * element brings back the normal tint but keeps the press alive, so sliding back shows it pressed
 * again.
 */
#include "platform/ui2d/Selectable.h"

#include "platform/core/Entity.h"

namespace sixdice::ui2d {

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable_) {
        CancelPress();
    }
    // Group locks are not known here, so a locked element looks enabled until ApplyTint is called
    // with false.
    ApplyTint(true);
}

Color Selectable::CurrentTint(bool groupInteractable) const {
    if (!interactable_ || !groupInteractable) {
        return colors.disabledColor;
    }
    if (pressed_ && over_) {
        return colors.pressedColor;
    }
    return colors.normalColor;
}

void Selectable::ApplyTint(bool groupInteractable) {
    if (Graphic* target = ResolveTarget()) {
        target->SetTint(CurrentTint(groupInteractable));
    }
}

Graphic* Selectable::ResolveTarget() const {
    return targetGraphic != nullptr ? targetGraphic : GetEntity().GetComponent<Graphic>();
}

void Selectable::PointerDown(const PointerContext& pointer) {
    if (!interactable_) {
        return;
    }
    pressed_ = true;
    over_ = pointer.over;
    OnPressed(pointer);
}

void Selectable::PointerMove(const PointerContext& pointer) {
    if (!pressed_) {
        return;
    }
    over_ = pointer.over;
    OnDragged(pointer);
}

void Selectable::PointerUp(const PointerContext& pointer) {
    if (!pressed_) {
        return;
    }
    over_ = pointer.over;
    pressed_ = false;
    // IsPressed() is already false inside the hook.
    OnReleased(pointer);
    over_ = false;
}

// OnReleased is not called, and a later PointerUp is ignored.
void Selectable::CancelPress() {
    pressed_ = false;
    over_ = false;
}

}  // namespace sixdice::ui2d
