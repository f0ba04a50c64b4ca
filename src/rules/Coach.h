#pragma once

#include <memory>
#include <optional>
#include <span>

#include "rules/DiceAIExpert.h"
#include "rules/ExpertTable.h"

namespace sixdice {

// Where a side stands in its turn: its banked points, the other side's, and what it set aside on earlier
// throws of this turn.
struct CoachPosition {
    int banked = 0;
    int otherBanked = 0;
    int turnPoints = 0;
};

// The expert's advice on one throw: which faces to keep (bit i keeps face i), whether to bank, and the
// best chance to win either way.
struct CoachHint {
    ExpertKeep expert;
    // Banking now with the keep that banks best; nothing while the rules do not allow banking yet.
    std::optional<double> bankChance;
    // Throwing on with the keep that throws on best.
    double throwChance = 0.0;
};

// The chance to win of every position and decision, read from the expert's table: what the meter shows,
// the hint says and the review counts. Chances are those of the side the position belongs to, when
// both sides play on as the table does.
class Coach {
public:
    explicit Coach(std::shared_ptr<const ExpertTable> table) : expert_(std::move(table)) {}

    // The side is about to start its turn.
    double TurnStartChance(int banked, int otherBanked) const;
    // The side has thrown `faces` and chosen nothing yet: the chance with the best play. A throw that
    // scores nothing is a bust, which leaves the other side's turn.
    double ThrownChance(std::span<const int> faces, const CoachPosition& position) const;
    // The side has selected `selectedMask` of the throw: the chance of banking or throwing on after it,
    // whichever is better. A selection that scores nothing leaves the throw's chance.
    double SelectionChance(std::span<const int> faces, unsigned selectedMask,
                           const CoachPosition& position) const;
    // The chance a decision leaves: keep `keepMask`, then bank or throw on. Nothing when the keep scores
    // nothing or the rules do not allow the bank.
    std::optional<double> DecisionChance(std::span<const int> faces, unsigned keepMask, bool bank,
                                         const CoachPosition& position) const;
    CoachHint Hint(std::span<const int> faces, const CoachPosition& position) const;
    // Points of chance (0 to 100) a decision gave away against the expert's; nothing for a decision the
    // rules refuse.
    std::optional<double> Cost(std::span<const int> faces, unsigned keepMask, bool bank,
                               const CoachPosition& position) const;

    const ExpertTable& Table() const { return expert_.Table(); }

private:
    double ThrowOnChance(const ExpertTable::Turn& turn, const CoachPosition& position, int turnPoints,
                         int dice) const;

    DiceAIExpert expert_;
};

}  // namespace sixdice
