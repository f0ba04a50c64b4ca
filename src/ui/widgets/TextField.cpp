/*
 * Filters typed characters into a string of limited length and redraws the label after each edit,
 * while one shared pointer tells which field has the focus.
 */
#include "ui/widgets/TextField.h"

#include "platform/ui2d/TextLabel.h"

namespace sixdice {

TextField* TextField::focused = nullptr;

void TextField::SetText(std::string text) {
    text_.clear();
    // Preset text goes through the same filter and length limit as typed text.
    Type(text);
}

void TextField::Focus() {
    focused = this;
    Show();
}

void TextField::Blur() {
    if (focused == this) {
        focused = nullptr;
    }
    // Runs even if another field has already taken the focus, which clears the bar left on this
    // one.
    Show();
}

void TextField::Type(std::string_view typed) {
    for (const char c : typed) {
        // Printable ASCII only, so the bytes of a multi-byte UTF-8 character are all dropped.
        const bool printable = c >= ' ' && c <= '~';
        const bool allowed = accepted.empty() || accepted.find(c) != std::string::npos;
        if (printable && allowed && text_.size() < maxLength) {
            text_.push_back(c);
        }
    }
    Show();
}

void TextField::Backspace() {
    if (!text_.empty()) {
        text_.pop_back();
    }
    Show();
}

void TextField::OnDestroy() {
    if (focused == this) {
        focused = nullptr;
    }
}

void TextField::Show() {
    if (label == nullptr) {
        return;
    }
    // A bar after the text marks where typing goes.
    label->text = Focused() ? text_ + "|" : (text_.empty() ? placeholder : text_);
}

}  // namespace sixdice
