#pragma once

#include <string>

#include "platform/core/Math.h"

namespace sixdice::game {

class GameWorld;

// For tests that tap the screen from outside: whenever the buttons a person can tap change, a JSON line
// with each one's label and the centre of it in window pixels.
//   {"buttons":[{"label":"Quick Game","x":270,"y":610},...]}
class ButtonReport {
public:
    explicit ButtonReport(GameWorld& world) : world_(world) {}

    // The line to print after this frame, or empty. `screen`: the window's size in pixels.
    std::string Step(Vec2 screen);

private:
    GameWorld& world_;
    std::string last_;
};

}  // namespace sixdice::game
