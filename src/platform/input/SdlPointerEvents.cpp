/*
 * Converts SDL events into pointer events in drawable pixels, typed text and single key
 * characters. Translate, through FingerPointer, keeps a map from SDL finger ids to pointer
 * numbers, so it has to see finger events in order: a down takes a number, moves look it up and an
 * up gives it back. PushAsMouse goes the other way, from drawable pixels to a mouse event in
 * window coordinates, which Translate later turns into pointer 0. The text and key functions keep
 * nothing between calls.
 */
#include "platform/input/SdlPointerEvents.h"

#include <algorithm>

#include <SDL.h>

namespace sixdice::input {

namespace {
// Mouse positions come in window units, which can be coarser than drawable pixels: with a window
// 800 wide and a drawable 1600 wide, x = 100 becomes 200. A window side of 0 gives scale 1 instead
// of a division by zero.
Vec2 ToDrawable(int x, int y, Vec2 windowSize, Vec2 drawableSize) {
    const Vec2 scale(windowSize.x > 0.0f ? drawableSize.x / windowSize.x : 1.0f,
                     windowSize.y > 0.0f ? drawableSize.y / windowSize.y : 1.0f);
    return Vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
}
}  // namespace

int SdlPointerEvents::FingerPointer(std::int64_t fingerId, bool down) {
    const auto found = fingers_.find(fingerId);
    if (found != fingers_.end()) {
        return found->second;
    }
    // A move or up of a finger with no recorded down gets no number, and Translate then drops the
    // event.
    if (!down) {
        return -1;
    }
    // The lowest free number, so a new first finger is the primary pointer again.
    int id = 0;
    // With 0 and 2 in use this stops at 1.
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    fingers_[fingerId] = id;
    return id;
}

std::optional<ui2d::PointerEvent> SdlPointerEvents::Translate(const SDL_Event& event, Vec2 windowSize,
                                                              Vec2 drawableSize) {
    using Type = ui2d::PointerEvent::Type;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return std::nullopt;
            }
            return ui2d::PointerEvent{event.type == SDL_MOUSEBUTTONDOWN ? Type::Down : Type::Up,
                                      ToDrawable(event.button.x, event.button.y, windowSize, drawableSize),
                                      0};
        case SDL_MOUSEMOTION:
            // Motion passes with no button held too, so a Move may come without a Down before it.
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                return std::nullopt;
            }
            return ui2d::PointerEvent{
                Type::Move, ToDrawable(event.motion.x, event.motion.y, windowSize, drawableSize), 0};
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const bool down = event.type == SDL_FINGERDOWN;
            const int pointer = FingerPointer(event.tfinger.fingerId, down);
            if (pointer < 0) {
                return std::nullopt;
            }
            // Erased only after the lookup, so the Up still carries the finger's number while the
            // next finger down can take it.
            if (event.type == SDL_FINGERUP) {
                fingers_.erase(event.tfinger.fingerId);
            }
            const Type type = down ? Type::Down : event.type == SDL_FINGERUP ? Type::Up : Type::Move;
            // SDL gives touch positions as fractions of the window, so the drawable size alone
            // scales them: 0.5 of 1600 is 800.
            return ui2d::PointerEvent{type, Vec2(event.tfinger.x, event.tfinger.y) * drawableSize, pointer};
        }
        default:
            return std::nullopt;
    }
}

void SdlPointerEvents::PushAsMouse(const ui2d::PointerEvent& event, Vec2 windowSize, Vec2 drawableSize) {
    const Vec2 scale(drawableSize.x > 0.0f ? windowSize.x / drawableSize.x : 1.0f,
                     drawableSize.y > 0.0f ? windowSize.y / drawableSize.y : 1.0f);
    // The cast drops fractions, so a round trip can shift a position slightly: at scale 0.5, 201
    // becomes 100 and comes back as 200.
    const int x = static_cast<int>(event.position.x * scale.x);
    const int y = static_cast<int>(event.position.y * scale.y);
    // Zeroing leaves the mouse id at 0, which differs from SDL_TOUCH_MOUSEID, so Translate does
    // not drop the event.
    SDL_Event e{};
    using Type = ui2d::PointerEvent::Type;
    if (event.type == Type::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = event.type == Type::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = event.type == Type::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

std::string SdlPointerEvents::TextTyped(const SDL_Event& event) {
    return event.type == SDL_TEXTINPUT ? std::string(event.text.text) : std::string();
}

char SdlPointerEvents::EditKey(const SDL_Event& event) {
    // Repeats are let through here, unlike in KeyPressed, so a held Backspace keeps yielding '\b'.
    if (event.type != SDL_KEYDOWN) {
        return 0;
    }
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            return '\b';
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return '\r';
        default:
            return 0;
    }
}

char SdlPointerEvents::KeyPressed(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) {
        return 0;
    }
    const SDL_Keycode key = event.key.keysym.sym;
    // SDL's codes for these keys equal their ASCII characters, so a cast is enough; letters come
    // out lowercase even with Shift held.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) {
        return static_cast<char>(key);
    }
    // A phone's back button arrives as AC Back.
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        return ESCAPE;
    }
    return 0;
}

bool SdlPointerEvents::KeyboardPresent() {
    // A device that types with a keyboard on the screen, or is touched, is taken to have no keys
    // until one is pressed.
    return SDL_HasScreenKeyboardSupport() == SDL_FALSE && SDL_GetNumTouchDevices() == 0;
}

}  // namespace sixdice::input
