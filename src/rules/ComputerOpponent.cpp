/*
 * Routes a computer turn by difficulty: the expert decides from a table solved for this game's
 * winning and starting points, the other levels use the basic rules.
 */
#include "rules/ComputerOpponent.h"

#include "rules/DiceAIExpert.h"
#include "rules/ExpertTables.h"

namespace sixdice {

AIAction ComputerOpponent::Act(AIDifficulty difficulty, int pointsToStart, int pointsToWin,
                               const ScoreSetResult& scoreSetResult, int bankedPoints, int turnPoints,
                               int otherBankedPoints, Random& random) {
    if (difficulty == AIDifficulty::Expert) {
        const DiceAIExpert expert(ExpertTables::For({pointsToWin, pointsToStart}));
        return expert.Act(scoreSetResult, bankedPoints, turnPoints, otherBankedPoints);
    }
    return DiceAIBasic::Act(pointsToStart, pointsToWin, scoreSetResult, bankedPoints, turnPoints, random);
}

bool ComputerOpponent::Ready(AIDifficulty difficulty, int pointsToStart, int pointsToWin) {
    // The short circuit keeps a basic opponent from ever asking for a table.
    return difficulty != AIDifficulty::Expert || ExpertTables::Ready({pointsToWin, pointsToStart}) != nullptr;
}

}  // namespace sixdice
