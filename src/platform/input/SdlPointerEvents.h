#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui2d/PointerEvent.h"

union SDL_Event;

namespace sixdice::input {

// Turns SDL mouse and touch events into pointer events in drawable pixels (what the renderer and the
// canvas measure in). The left mouse button is pointer 0; the first finger down while no other
// touches is pointer 0 too, later fingers 1, 2, ... SDL's mouse events made up from touches are
// dropped, or every tap would arrive twice.
class SdlPointerEvents {
public:
    std::optional<ui2d::PointerEvent> Translate(const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize);
    // Puts a primary-pointer event (drawable pixels) on SDL's queue as the mouse's left button, so it
    // comes back through the window's events like a person's click.
    static void PushAsMouse(const ui2d::PointerEvent& event, Vec2 windowSize, Vec2 drawableSize);
    // What the keyboard typed (SDL's text input, already in the keyboard's layout); empty otherwise.
    static std::string TextTyped(const SDL_Event& event);
    // '\b' for Backspace, '\r' for Return or Enter pressed; 0 for anything else.
    static char EditKey(const SDL_Event& event);
    // The character of a letter or digit key pressed (not a held key's repeats), ESCAPE for Escape
    // or the back button; 0 for anything else.
    static char KeyPressed(const SDL_Event& event);
    static constexpr char ESCAPE = '\x1b';
    // Whether the device has keys to press, as far as SDL can tell before one is pressed.
    static bool KeyboardPresent();

private:
    int FingerPointer(std::int64_t fingerId, bool down);

    std::map<std::int64_t, int> fingers_;
};

}  // namespace sixdice::input
