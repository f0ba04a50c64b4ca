/*
 * Finds the best keep by trying every non-empty group of the thrown dice. Choose scores each
 * group, skips those worth nothing and asks the table for the chance to win after it, which also
 * settles whether to bank. Act reduces that choice to an action.
 */
#include "rules/DiceAIExpert.h"

#include <bit>

#include "platform/core/Log.h"

namespace sixdice {

namespace {
constexpr double SAME_CHANCE = 1e-12;
}

ExpertChoice DiceAIExpert::Choose(const ScoreSetResult& thrown, int bankedPoints, int turnPoints,
                                  int otherBankedPoints) const {
    const ExpertTable::Turn turn = table_->TurnFor(bankedPoints, otherBankedPoints);
    const std::vector<Entity*>& dice = thrown.diceObjects;
    const int count = static_cast<int>(dice.size());
    ExpertChoice best;
    // Below any real chance, so the first scoring keep replaces it.
    best.winProbability = -1.0;
    const int gameDice = table_->Rules().dice;
    if (count > gameDice) {
        Log::Error("DiceAIExpert: a throw of " + std::to_string(count) + " dice");
        return {};
    }
    // Bit i stands for die i, so mask 5 keeps the first and third dice; six dice give 63 groups.
    for (unsigned mask = 1; mask < (1U << count); ++mask) {
        std::vector<Entity*> keep;
        for (int i = 0; i < count; ++i) {
            if ((mask & (1U << i)) != 0) {
                keep.push_back(dice[static_cast<size_t>(i)]);
            }
        }
        const int points = ScoreSetResult(keep).allSelectedScore;
        if (points <= 0) {
            continue;
        }
        const int left = count - std::popcount(mask);
        bool bank = false;
        // Keeping every thrown die brings the full set back for the next throw, so 0 left is
        // looked up as gameDice.
        const double chance = turn.AfterKeep(turnPoints + points, left == 0 ? gameDice : left, bank);
        // Equal chances: banking first, then more points; the first such keep in throw order otherwise.
        const bool better = chance > best.winProbability + SAME_CHANCE ||
                            (chance >= best.winProbability - SAME_CHANCE &&
                             (bank != best.bank ? bank : points > best.keepPoints));
        if (better) {
            best = {std::move(keep), points, bank, chance};
        }
    }
    if (best.keep.empty()) {
        Log::Error("DiceAIExpert: asked to choose on a throw that scores nothing");
        // The turn goes to the other side, so the chance is one minus theirs, looked up with the
        // banked points swapped.
        return {{}, 0, false, 1.0 - table_->WinProbability(otherBankedPoints, bankedPoints)};
    }
    return best;
}

AIAction DiceAIExpert::Act(const ScoreSetResult& thrown, int bankedPoints, int turnPoints,
                           int otherBankedPoints) const {
    ExpertChoice choice = Choose(thrown, bankedPoints, turnPoints, otherBankedPoints);
    return {choice.bank ? AIActionType::Pass : AIActionType::Roll, std::move(choice.keep)};
}

}  // namespace sixdice
