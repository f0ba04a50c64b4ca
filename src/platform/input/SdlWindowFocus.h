#pragma once

union SDL_Event;

namespace sixdice {

class AppServices;

namespace input {

// Hands SDL's focus events to the application services: the window gaining or losing the keyboard
// focus, and on a phone the app going to the background and coming back. False for any other event.
bool FeedFocusEvent(const SDL_Event& event, AppServices& services);

}  // namespace input
}  // namespace sixdice
