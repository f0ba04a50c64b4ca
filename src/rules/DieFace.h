#pragma once

namespace sixdice {

// What the rules read of a die: its place in its player's set of six and the face it shows.
// The die's physics component supplies both in the game; tests attach a plain component.
class DieFace {
public:
    virtual ~DieFace() = default;

    int indexInGroup = 0;
    // 1..6 once read; -1 when the last reading found no face; 0 before any reading.
    int dieValue = 0;
};

}  // namespace sixdice
