/*
 * Hands each window event to at most one of the world's inputs: pointer, typed text, edit key or
 * shortcut key, tried in that order. The focus handling runs first and sees every event, whoever
 * takes it afterwards.
 */
#include "app/game/WindowEvents.h"

#include "app/game/GameWorld.h"

#include <string>
#include "platform/input/SdlWindowFocus.h"
#include "platform/services/AppServices.h"

namespace sixdice::game {

void WindowEvents::Route(GameWorld& world, const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize) {
    input::FeedFocusEvent(event, AppServices::Current());
    if (const auto pointer = pointer_.Translate(event, windowSize, drawableSize)) {
        world.QueuePointerEvent(*pointer);
    } else if (const std::string typed = input::SdlPointerEvents::TextTyped(event); !typed.empty()) {
        world.OnText(typed);
    } else if (const char edit = input::SdlPointerEvents::EditKey(event)) {
        // An edit key goes the same way as typed text, as a string of one character.
        world.OnText(std::string(1, edit));
    } else if (const char key = input::SdlPointerEvents::KeyPressed(event)) {
        world.OnKey(key);
    }
}

}  // namespace sixdice::game
