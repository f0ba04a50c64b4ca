#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/ScoreSetResult.h"

namespace sixdice {

class Random;

enum class AIActionType : int { Roll = 0, Pass = 1 };

struct AIAction {
    AIActionType actionType = AIActionType::Roll;
    std::vector<Entity*> diceToSelect;  // always at least one score set's dice
};

// The computer opponent: one stateless decision after each of its throws. It sees only its own throw
// and points, never the other player's score.
class DiceAIBasic {
public:
    static constexpr std::array<int, 2> roundPointGoals{300, 350};

    static AIAction Act(int pointsToStart, int pointsToWin, const ScoreSetResult& scoreSetResult,
                        int bankedPoints, int turnPoints, Random& random);
    static int CalcWeightedScore(const std::vector<Entity*>& dice);
    // The number of remaining dice at or above which the computer keeps throwing: 3, or 4 past a goal
    // drawn afresh on every call.
    static int RerollTolerance(int turnTotal, Random& random);
    // Sums in 64 bits: points near the int limit (a tool's arguments, a lying peer) do not wrap.
    static bool CouldWin(std::int64_t bankedPoints, std::int64_t turnTotal, std::int64_t pointsToWin) {
        return bankedPoints + turnTotal >= pointsToWin;
    }
};

}  // namespace sixdice
