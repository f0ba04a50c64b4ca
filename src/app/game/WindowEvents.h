#pragma once

#include "platform/core/Math.h"
#include "platform/input/SdlPointerEvents.h"

union SDL_Event;

namespace sixdice::game {

class GameWorld;

// The window's events as the game takes them: mouse and touch become pointer events in drawable
// pixels for the interface and the table, letters and digits become the desktop shortcuts.
class WindowEvents {
public:
    void Route(GameWorld& world, const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize);

private:
    input::SdlPointerEvents pointer_;
};

}  // namespace sixdice::game
