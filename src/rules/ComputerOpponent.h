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
    // Has what the opponent needs ready before the game's first throw (the expert's table).
    static void Prepare(AIDifficulty difficulty, int pointsToStart, int pointsToWin);
};

}  // namespace sixdice
