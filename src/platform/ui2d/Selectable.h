#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui2d/DrawList.h"
#include "platform/ui2d/Graphic.h"

namespace sixdice::ui2d {

// Tints a selectable multiplies onto its target graphic, one per state.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// What the canvas tells the element a pointer is doing to it.
struct PointerContext {
    Vec2 position{0.0f};  // window pixels
    Rect elementRect;     // the element's rectangle in window pixels
    bool over = false;    // the pointer is over this element (nothing on top of it)
};

// Base of everything a tap can act on. The canvas sends pointer events to the nearest selectable at or
// above the graphic that was hit; a selectable that is not interactable still takes the tap, as its
// look promises, but does nothing with it.
class Selectable : public Component {
public:
    ColorBlock colors;
    // Null means the first graphic on this entity.
    Graphic* targetGraphic = nullptr;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    bool IsPressed() const { return pressed_; }

    // The tint for the current state; `groupInteractable` is false when an alpha group locks it.
    Color CurrentTint(bool groupInteractable) const;
    void ApplyTint(bool groupInteractable);

    // Called by the canvas. A press is only delivered while interactable.
    void PointerDown(const PointerContext& pointer);
    void PointerMove(const PointerContext& pointer);
    void PointerUp(const PointerContext& pointer);
    void CancelPress();

protected:
    virtual void OnPressed(const PointerContext&) {}
    virtual void OnDragged(const PointerContext&) {}
    virtual void OnReleased(const PointerContext&) {}

    void OnDisable() override { CancelPress(); }

private:
    Graphic* ResolveTarget() const;

    bool interactable_ = true;
    bool pressed_ = false;
    bool over_ = false;
};

}  // namespace sixdice::ui2d
