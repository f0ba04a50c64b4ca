#pragma once

#include "platform/core/Component.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice {

class CanvasShowable;

namespace ui2d {
class Button;
class TextLabel;
}  // namespace ui2d

// One in-game tab: a button whose direct children are its visible content, slid in and out by the
// showable on the same entity. Layout, slide and interactability are three independent states.
class TabButton : public Component {
public:
    ui2d::Button* button = nullptr;
    CanvasShowable* canvasShowable = nullptr;
    ui2d::TextLabel* text = nullptr;
    ui2d::Color defaultTextColor;
    ui2d::Color disabledTextColor;

    void Show();
    void Hide();
    bool IsShowing() const;
    bool Interactable() const;
    void SetVisibility(bool isVisible);
    void SetInteractable(bool isInteractive);

protected:
    void Start() override;

private:
    // Callers may reach a tab before its first frame; the parts are found on first use.
    void FindParts();

    bool partsFound_ = false;
};

}  // namespace sixdice
