/*
 * Rates a player's choices by the chance of winning, using the expert's table and its choice of
 * keep. Keeps are bit masks in which bit i stands for faces[i]. KeepOf scores a mask and DiceLeft
 * finds how many dice the next throw has; the public methods feed both into the table's values for
 * the turn. Chances run from 0 to 1, while Cost is in percentage points.
 */
#include "rules/Coach.h"

#include <algorithm>
#include <array>
#include <bit>

#include "rules/ThrowOutcomes.h"
#include "rules/ThrowScore.h"

namespace sixdice {

namespace {

// The faces a mask keeps, and their points as one keep (0 when any of them does not score).
struct Kept {
    std::array<int, ThrowOutcomes::MAX_DICE> faces{};
    std::size_t count = 0;
    int points = 0;
};

// Packs the kept faces at the front, so that only those are scored: faces 1, 5, 3 with mask 5
// (bits 0 and 2) keep 1 and 3. Faces past MAX_DICE are ignored.
Kept KeepOf(std::span<const int> faces, unsigned mask) {
    Kept kept;
    for (std::size_t i = 0; i < faces.size() && i < kept.faces.size(); ++i) {
        if ((mask & (1U << i)) != 0) {
            kept.faces[kept.count++] = faces[i];
        }
    }
    kept.points = ThrowScore::OfFaces(std::span<const int>(kept.faces.data(), kept.count)).allSelectedScore;
    return kept;
}

// Keeping 2 of 5 dice leaves 3 to throw; keeping all of them brings back the full set, gameDice.
int DiceLeft(std::span<const int> faces, unsigned mask, int gameDice) {
    const int left = static_cast<int>(faces.size()) - std::popcount(mask);
    return left <= 0 ? gameDice : left;
}

}  // namespace

// The table counts a turn that could bank the win as won; throwing on from there is a gamble it does not
// see: any throw that scores still banks the win, a bust hands the other side its turn.
double Coach::ThrowOnChance(const ExpertTable::Turn& turn, const CoachPosition& position, int turnPoints,
                            int dice) const {
    const ExpertRules& rules = Table().Rules();
    const int total = position.banked + turnPoints;
    // Below either threshold the win cannot be banked yet, and the table's own value holds.
    if (total < rules.winningScore || total < rules.pointsToStart) {
        return turn.ThrowValue(turnPoints, dice);
    }
    // A bust loses the turn's points, so the other side plays against the old banked score. With a
    // bust chance of 0.25 and 0.4 for the other side, this gives 0.75 + 0.25 * 0.6 = 0.9.
    const double bust = ThrowOutcomes::Get().BustProbability(dice);
    return (1.0 - bust) + bust * (1.0 - Table().WinProbability(position.otherBanked, position.banked));
}

double Coach::TurnStartChance(int banked, int otherBanked) const {
    return Table().WinProbability(banked, otherBanked);
}

double Coach::ThrownChance(std::span<const int> faces, const CoachPosition& position) const {
    const ExpertKeep best =
        expert_.ChooseFaces(faces, position.banked, position.turnPoints, position.otherBanked);
    // An empty keep means that the throw is a bust. The table speaks for the side about to throw,
    // so the other side's chance is subtracted from 1.
    if (best.keepMask == 0) {
        return 1.0 - Table().WinProbability(position.otherBanked, position.banked);
    }
    return best.winProbability;
}

double Coach::SelectionChance(std::span<const int> faces, unsigned selectedMask,
                              const CoachPosition& position) const {
    const Kept kept = KeepOf(faces, selectedMask);
    // With nothing selected, or a selection that does not score, the value is that of the throw
    // with its best keep.
    if (selectedMask == 0 || kept.points <= 0) {
        return ThrownChance(faces, position);
    }
    const ExpertTable::Turn turn = Table().TurnFor(position.banked, position.otherBanked);
    // Needed for the call only; its value is not used.
    bool bank = false;
    return turn.AfterKeep(position.turnPoints + kept.points,
                          DiceLeft(faces, selectedMask, Table().Rules().dice), bank);
}

// Nothing when the keep does not score, or when the table gives no bank value for these points.
std::optional<double> Coach::DecisionChance(std::span<const int> faces, unsigned keepMask, bool bank,
                                            const CoachPosition& position) const {
    const Kept kept = KeepOf(faces, keepMask);
    if (keepMask == 0 || kept.points <= 0) {
        return std::nullopt;
    }
    const ExpertTable::Turn turn = Table().TurnFor(position.banked, position.otherBanked);
    const int turnPoints = position.turnPoints + kept.points;
    if (bank) {
        return turn.BankValue(turnPoints);
    }
    return ThrowOnChance(turn, position, turnPoints, DiceLeft(faces, keepMask, Table().Rules().dice));
}

CoachHint Coach::Hint(std::span<const int> faces, const CoachPosition& position) const {
    const ExpertTable::Turn turn = Table().TurnFor(position.banked, position.otherBanked);
    CoachHint hint;
    hint.expert = expert_.ChooseFaces(faces, turn, position.turnPoints);
    // Tries each non-empty set of dice: 6 dice give masks 1 to 63, and no dice skip the loop. The
    // shift needs fewer faces than an unsigned has bits.
    const unsigned all = (1U << faces.size()) - 1U;
    for (unsigned mask = 1; mask <= all; ++mask) {
        const Kept kept = KeepOf(faces, mask);
        if (kept.points <= 0) {
            continue;
        }
        const int turnPoints = position.turnPoints + kept.points;
        // The best throw and the best bank are tracked apart, so they may come from different
        // keeps.
        hint.throwChance =
            std::max(hint.throwChance,
                     ThrowOnChance(turn, position, turnPoints, DiceLeft(faces, mask, Table().Rules().dice)));
        if (const std::optional<double> banked = turn.BankValue(turnPoints)) {
            hint.bankChance = std::max(hint.bankChance.value_or(0.0), *banked);
        }
    }
    return hint;
}

std::optional<double> Coach::Cost(std::span<const int> faces, unsigned keepMask, bool bank,
                                  const CoachPosition& position) const {
    const std::optional<double> chosen = DecisionChance(faces, keepMask, bank, position);
    if (!chosen) {
        return std::nullopt;
    }
    const ExpertKeep best =
        expert_.ChooseFaces(faces, position.banked, position.turnPoints, position.otherBanked);
    // An expert chance of 0.62 against 0.55 for the choice costs 7 points. A choice valued above
    // the expert's costs 0, not a negative amount.
    return std::max(0.0, best.winProbability - *chosen) * 100.0;
}

}  // namespace sixdice
