/*
 * Checks how SDL events become pointer events and key codes, and how PointerInput keeps a press
 * for one frame. SdlPointerEvents remembers which fingers are down, so within a test the order of
 * the events matters. Pointer id 0 is the primary pointer in both classes: the translator gives it
 * to the mouse or to a finger, and PointerInput reacts to that id.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/PointerInput.h"
#include "platform/input/SdlPointerEvents.h"

namespace sixdice::input {
namespace {

using Type = ui2d::PointerEvent::Type;

// A high-density window: 540 x 960 points drawn on 1080 x 1920 pixels.
const Vec2 WINDOW{540.0f, 960.0f};
// Each point covers two pixels both ways, so a position left unscaled shows up as half the
// expected one.
const Vec2 DRAWABLE{1080.0f, 1920.0f};

// Takes window points, as SDL reports them for a mouse. The last argument names the device and
// defaults to an ordinary mouse.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(SdlPointerEvents, TheLeftMouseButtonIsThePrimaryPointerInDrawablePixels) {
    SdlPointerEvents events;
    const auto down =
        events.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), WINDOW, DRAWABLE);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, Type::Down);
    EXPECT_EQ(down->pointerId, 0);
    // 100 x 1080 / 540 = 200 and 200 x 1920 / 960 = 400.
    EXPECT_EQ(down->position, Vec2(200.0f, 400.0f));
    const auto up =
        events.Translate(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 101, 201), WINDOW, DRAWABLE);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->type, Type::Up);
}

TEST(SdlPointerEvents, OtherButtonsAndMouseEventsMadeUpFromTouchesAreDropped) {
    SdlPointerEvents events;
    EXPECT_FALSE(
        events.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), WINDOW, DRAWABLE));
    // SDL can send a mouse event for a touch as well; taking both would count one tap twice.
    EXPECT_FALSE(events.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
                                  WINDOW, DRAWABLE));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(events.Translate(key, WINDOW, DRAWABLE));
}

TEST(SdlPointerEvents, TheFirstFingerIsPrimaryAndLaterOnesAreNot) {
    SdlPointerEvents events;
    const auto first = events.Translate(Finger(SDL_FINGERDOWN, 41, 0.5f, 0.25f), WINDOW, DRAWABLE);
    const auto second = events.Translate(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f), WINDOW, DRAWABLE);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pointerId, 0);
    // 0.5 x 1080 = 540 and 0.25 x 1920 = 480. The window size plays no part for a finger.
    EXPECT_EQ(first->position, Vec2(540.0f, 480.0f));
    EXPECT_EQ(second->pointerId, 1);
    const auto moved = events.Translate(Finger(SDL_FINGERMOTION, 42, 0.2f, 0.1f), WINDOW, DRAWABLE);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->type, Type::Move);
    // A finger keeps the id it got when it went down, whatever SDL's own id for it is.
    EXPECT_EQ(moved->pointerId, 1);
    const auto lifted = events.Translate(Finger(SDL_FINGERUP, 41, 0.5f, 0.25f), WINDOW, DRAWABLE);
    ASSERT_TRUE(lifted);
    EXPECT_EQ(lifted->type, Type::Up);
    EXPECT_EQ(lifted->pointerId, 0);
    // With the first finger gone, the next new finger is the primary pointer again.
    const auto next = events.Translate(Finger(SDL_FINGERDOWN, 43, 0.0f, 0.0f), WINDOW, DRAWABLE);
    ASSERT_TRUE(next);
    // Finger 42 is still down as pointer 1, so the free id 0 is given out again rather than a new
    // 2.
    EXPECT_EQ(next->pointerId, 0);
    // An up for a finger never seen going down is nobody's.
    EXPECT_FALSE(events.Translate(Finger(SDL_FINGERUP, 99, 0.0f, 0.0f), WINDOW, DRAWABLE));
}

TEST(SdlPointerEvents, LettersDigitsEscapeAndBackAreKeysButRepeatsAreNot) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // SDL's key codes for letters and digits equal their characters, so the result can be compared
    // with 'r' and '3'.
    e.key.keysym.sym = SDLK_r;
    EXPECT_EQ(SdlPointerEvents::KeyPressed(e), 'r');
    e.key.keysym.sym = SDLK_3;
    EXPECT_EQ(SdlPointerEvents::KeyPressed(e), '3');
    e.key.repeat = 1;
    EXPECT_EQ(SdlPointerEvents::KeyPressed(e), 0);
    // The same event is used throughout, so the repeat mark must be cleared or the keys below
    // would also give 0.
    e.key.repeat = 0;
    // Escape, and a phone's back button, both say "back".
    e.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EQ(SdlPointerEvents::KeyPressed(e), SdlPointerEvents::ESCAPE);
    e.key.keysym.sym = SDLK_AC_BACK;
    EXPECT_EQ(SdlPointerEvents::KeyPressed(e), SdlPointerEvents::ESCAPE);
    e.key.keysym.sym = SDLK_F1;
    EXPECT_EQ(SdlPointerEvents::KeyPressed(e), 0);
}

TEST(PointerInput, APressOfThePrimaryPointerCountsForOneFrame) {
    PointerInput input;
    input.Feed({Type::Down, Vec2(10.0f, 20.0f), 1});
    // Pointer 1 is not the primary one, so its press does not count.
    EXPECT_FALSE(input.GetPrimaryDown());
    input.Feed({Type::Down, Vec2(30.0f, 40.0f), 0});
    EXPECT_TRUE(input.GetPrimaryDown());
    EXPECT_EQ(input.PrimaryPosition(), Vec2(30.0f, 40.0f));
    input.BeginFrame();
    // A new frame drops the press, and the move that follows updates the position without bringing
    // it back.
    EXPECT_FALSE(input.GetPrimaryDown());
    input.Feed({Type::Move, Vec2(50.0f, 60.0f), 0});
    EXPECT_FALSE(input.GetPrimaryDown());
    EXPECT_EQ(input.PrimaryPosition(), Vec2(50.0f, 60.0f));
}

}  // namespace
}  // namespace sixdice::input
