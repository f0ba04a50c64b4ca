/*
 * Decides which dice the basic opponent keeps and whether it throws again. Act ranks the throw's
 * score sets by CalcWeightedScore and takes them from the best down, rolling as soon as
 * RerollTolerance finds enough dice left. Chance enters only through that tolerance.
 */
#include "rules/DiceAIBasic.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/Entity.h"
#include "platform/core/Random.h"
#include "rules/DieFace.h"

namespace sixdice {

AIAction DiceAIBasic::Act(int pointsToStart, int pointsToWin, const ScoreSetResult& result, int bankedPoints,
                          int turnPoints, Random& random) {
    // Hot dice that cannot win yet: take everything and throw all six again.
    if (!CouldWin(bankedPoints, result.potentialScore, pointsToWin) && result.allSelectedScore > 0) {
        return AIAction{AIActionType::Roll, result.diceObjects};
    }

    std::vector<std::pair<int, const ScoreSet*>> weighted;
    for (const ScoreSet& set : result.scoreSets) {
        weighted.emplace_back(CalcWeightedScore(set.dice), &set);
    }
    // Stable, so sets of equal weight stay in the order the scoring gave them.
    std::stable_sort(weighted.begin(), weighted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    AIAction action;
    std::int64_t turnTotal = turnPoints;
    int remaining = static_cast<int>(result.diceObjects.size());
    for (const auto& [weight, set] : weighted) {
        action.diceToSelect.insert(action.diceToSelect.end(), set->dice.begin(), set->dice.end());
        turnTotal += set->score;
        remaining -= static_cast<int>(set->dice.size());
        // Counts the sets already taken twice, as the computer always has: a win within reach takes all.
        if (CouldWin(bankedPoints, turnTotal + result.potentialScore, pointsToWin)) {
            continue;
        }
        const auto tolerance = RerollTolerance(
            static_cast<int>(std::min<std::int64_t>(turnTotal, std::numeric_limits<int>::max())), random);
        // Too few dice left to throw, so the next set is taken too. Six dice less a set of three
        // leave 3: enough for a tolerance of 3, not for 4.
        if (remaining < tolerance) {
            continue;
        }
        action.actionType = AIActionType::Roll;
        return action;
    }
    // Every set is taken by now. With pointsToStart at 500, nothing banked and 300 this turn, the
    // computer must throw on however few dice remain.
    action.actionType = static_cast<std::int64_t>(bankedPoints) + turnTotal >= pointsToStart
                            ? AIActionType::Pass
                            : AIActionType::Roll;
    return action;
}

int DiceAIBasic::CalcWeightedScore(const std::vector<Entity*>& dice) {
    if (dice.empty()) {
        return 0;
    }
    const ScoreSetResult result(dice);
    const int count = static_cast<int>(dice.size());
    // Points per die in whole numbers, plus one for each die: 300 on three dice weighs 100 + 3 =
    // 103.
    int weight = result.potentialScore / count + count;
    const DieFace* first = dice.front() != nullptr ? dice.front()->GetComponent<DieFace>() : nullptr;
    if (count == 3 && first != nullptr && first->dieValue == 2) {
        weight -= 20;
    }
    return weight;
}

int DiceAIBasic::RerollTolerance(int turnTotal, Random& random) {
    // Only totals from 300 to 349 depend on the draw: below them the answer is 3, from 350 on it
    // is 4.
    const int goal = roundPointGoals[static_cast<size_t>(random.Range(0, 2))];
    return turnTotal >= goal ? 4 : 3;
}

}  // namespace sixdice
