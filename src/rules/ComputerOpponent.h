#pragma once

#include "rules/AIDifficulty.h"
#include "rules/DiceAIBasic.h"

namespace sixdice {

class Random;

// The one decision of the computer after each of its throws, whichever opponent plays: the basic
// opponent's inputs, plus the other side's banked points that only the expert looks at.
class ComputerOpponent {
public:
    static AIAction Act(AIDifficulty difficulty, int pointsToStart, int pointsToWin,
                        const ScoreSetResult& scoreSetResult, int bankedPoints, int turnPoints,
                        int otherBankedPoints, Random& random);
    // Whether what the opponent needs (the expert's table) is ready; the first call starts preparing it
    // in the background, and the game's first throw waits, frame after frame, until this says so.
    static bool Ready(AIDifficulty difficulty, int pointsToStart, int pointsToWin);
};

}  // namespace sixdice
