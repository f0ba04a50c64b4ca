#pragma once

#include <string>

#include "platform/core/Math.h"

namespace sixdice::game {

class GameWorld;

// For tests that tap the screen from outside: whenever what is on screen changes, a JSON line with the
// buttons a person can tap (label and centre in window pixels) and the other texts shown; nothing while
// a page moves.
//   {"buttons":[{"label":"Quick Game","x":270,"y":610},...],"texts":["Games played","3",...]}
class ScreenReport {
public:
    explicit ScreenReport(GameWorld& world) : world_(world) {}

    // The line to print after this frame, or empty. `screen`: the window's size in pixels.
    std::string Step(Vec2 screen);

private:
    GameWorld& world_;
    std::string last_;
};

}  // namespace sixdice::game
