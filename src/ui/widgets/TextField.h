#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

// A one-line field the person types into: a tap on it takes the keyboard's text, a tap elsewhere
// or Return lets go. Only the characters it accepts are kept.
class TextField : public Component {
public:
    ui2d::TextLabel* label = nullptr;
    std::string placeholder;
    std::string accepted;  // empty: any printable character
    size_t maxLength = 64;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    void Focus();
    void Blur();
    bool Focused() const { return focused == this; }
    void Type(std::string_view typed);
    void Backspace();

    // The field that takes typed text now, if any.
    static TextField* focused;

protected:
    void OnDestroy() override;

private:
    void Show();

    std::string text_;
};

}  // namespace sixdice
