#pragma once

#include <string>
#include <vector>

namespace sixdice::game {

class GameWorld;

// For tests that click the window from outside: once per settled throw that the person is to pick
// from, a JSON line with the free dice, whether each belongs to a scoring set and where their top faces
// are in window pixels, then a line whenever the selection changes.
//   {"dice":[{"die":0,"scoring":true,"x":201,"y":530,"selected":false},...]}
//   {"selected":[0,3]}
class DiceReport {
public:
    explicit DiceReport(GameWorld& world) : world_(world) {}

    // The line to print after this frame, or empty.
    std::string Step();

private:
    GameWorld& world_;
    int reportedThrow_ = -1;
    std::vector<int> selected_;
};

}  // namespace sixdice::game
