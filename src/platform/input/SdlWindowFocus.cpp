/*
 * Maps SDL's app and window events to SetFocus calls on the application services; the result tells
 * the caller whether the event was one of these.
 */
#include "platform/input/SdlWindowFocus.h"

#include <SDL.h>

#include "platform/services/AppServices.h"

namespace sixdice::input {

bool FeedFocusEvent(const SDL_Event& event, AppServices& services) {
    switch (event.type) {
        // Background and foreground changes take the same route as keyboard focus, so the services
        // see a single on/off state.
        case SDL_APP_DIDENTERBACKGROUND:
            services.SetFocus(false);
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            services.SetFocus(true);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                services.SetFocus(false);
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                services.SetFocus(true);
                return true;
            }
            // Moves, resizes and other window events are left to the caller.
            return false;
        default:
            return false;
    }
}

}  // namespace sixdice::input
