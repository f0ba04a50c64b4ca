#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice {

namespace ui2d {
class Button;
class TextLabel;
}  // namespace ui2d

// A button with a disabled look on its label too, that can be hidden or relabelled.
class MyCanvasButton : public Component {
public:
    ui2d::Button* button = nullptr;
    ui2d::TextLabel* text = nullptr;

    void Disable();
    void Enable();
    void SetActive(bool newState);
    void SetText(const std::string& newText);

protected:
    void Awake() override;

private:
    ui2d::Color originalTextColor;
    ui2d::Color disabledTextColor;
};

}  // namespace sixdice
