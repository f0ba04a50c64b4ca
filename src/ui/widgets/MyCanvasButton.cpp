/*
 * Keeps a button and its label in step: Awake finds both and works out the label's two colours,
 * and Enable and Disable switch between them. Either part may be absent, and the other is still
 * updated.
 */
#include "ui/widgets/MyCanvasButton.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void MyCanvasButton::Awake() {
    button = GetEntity().GetComponent<ui2d::Button>();
    text = GetEntity().GetComponentInChildren<ui2d::TextLabel>(true);
    if (text != nullptr) {
        originalTextColor = text->color;
        disabledTextColor = originalTextColor;
        if (button != nullptr) {
            // Only the alpha comes from the button, so the label keeps its hue. The opaque
            // disabled colour set by AddButtonLook leaves an opaque label looking the same.
            disabledTextColor.a = button->colors.disabledColor.a;
        }
    }
}

void MyCanvasButton::Disable() {
    if (button != nullptr) {
        button->SetInteractable(false);
    }
    if (text != nullptr) {
        text->color = disabledTextColor;
    }
}

void MyCanvasButton::Enable() {
    if (button != nullptr) {
        button->SetInteractable(true);
    }
    if (text != nullptr) {
        text->color = originalTextColor;
    }
}

void MyCanvasButton::SetActive(bool newState) {
    GetEntity().SetActive(newState);
}

void MyCanvasButton::SetText(const std::string& newText) {
    if (text == nullptr) {
        Log::Warning("`text` is null");
        return;
    }
    text->text = newText;
}

}  // namespace sixdice
