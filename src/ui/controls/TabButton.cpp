/*
 * Looks up the button, showable and label of one tab once, then passes slide, visibility and
 * interactability calls on to them. The calls that change the tab look its parts up first, while
 * the two const queries read the pointers as they stand and answer false while the needed one is
 * null.
 */
#include "ui/controls/TabButton.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice {

void TabButton::FindParts() {
    if (partsFound_) {
        return;
    }
    // Set before the search, so a tab with missing parts logs its error once and is not searched
    // again.
    partsFound_ = true;
    Entity& entity = GetEntity();
    canvasShowable = entity.GetComponent<CanvasShowable>();
    button = entity.GetComponent<ui2d::Button>();
    for (const Entity* child : entity.Children()) {
        // Assigns and tests in one step: text ends as the first label in child order, or null when
        // no child has one.
        if ((text = child->GetComponentInChildren<ui2d::TextLabel>(true)) != nullptr) {
            break;
        }
    }
    if (canvasShowable == nullptr || button == nullptr) {
        Log::Error("TabButton " + entity.name + " needs a Button and a CanvasShowable");
    }
    // Both colours are taken before SetInteractable can recolour the label, since that method
    // calls FindParts first.
    if (text != nullptr) {
        defaultTextColor = text->color;
        disabledTextColor = defaultTextColor * ui2d::Color{0.5f, 0.5f, 0.5f, 1.0f};
    }
}

void TabButton::Start() {
    FindParts();
    Hide();
}

void TabButton::Show() {
    FindParts();
    if (canvasShowable != nullptr) {
        canvasShowable->Show();
    }
}

void TabButton::Hide() {
    FindParts();
    if (canvasShowable != nullptr) {
        canvasShowable->Hide();
    }
}

bool TabButton::IsShowing() const {
    return canvasShowable != nullptr && canvasShowable->IsShowing();
}

bool TabButton::Interactable() const {
    return button != nullptr && button->Interactable();
}

void TabButton::SetVisibility(bool isVisible) {
    FindParts();
    for (Entity* child : GetEntity().Children()) {
        child->SetActive(isVisible);
    }
    // Re-applies the disabled look to the content just switched on.
    if (button != nullptr && !button->Interactable()) {
        SetInteractable(true);
        SetInteractable(false);
    }
}

void TabButton::SetInteractable(bool isInteractive) {
    FindParts();
    if (button != nullptr) {
        button->SetInteractable(isInteractive);
    }
    if (text != nullptr) {
        text->color = isInteractive ? defaultTextColor : disabledTextColor;
    }
}

}  // namespace sixdice
