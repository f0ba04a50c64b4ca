#pragma once

#include <memory>
#include <span>
#include <vector>

#include "rules/DiceAIBasic.h"
#include "rules/ExpertTable.h"
#include "rules/ScoreSetResult.h"

namespace sixdice {

// The expert's answer to one throw, with what it expects of it.
struct ExpertChoice {
    std::vector<Entity*> keep;  // in throw order; empty only for a bust
    int keepPoints = 0;
    bool bank = false;
    // The chance to win the game from here, playing on as the table says.
    double winProbability = 0.0;
};

// The same answer for a throw known by its faces: bit i of keepMask keeps the i-th face.
struct ExpertKeep {
    unsigned keepMask = 0;  // 0 only for a throw that scores nothing
    int keepPoints = 0;
    bool bank = false;
    double winProbability = 0.0;
};

// The computer opponent that plays to win: after each throw it tries every keep the scoring engine
// accepts and takes the one, banking or throwing on, with the best chance to win the game. Unlike the
// basic opponent it looks at the other side's banked points.
class DiceAIExpert {
public:
    explicit DiceAIExpert(std::shared_ptr<const ExpertTable> table) : table_(std::move(table)) {}

    ExpertChoice Choose(const ScoreSetResult& thrown, int bankedPoints, int turnPoints,
                        int otherBankedPoints) const;
    ExpertKeep ChooseFaces(std::span<const int> faces, int bankedPoints, int turnPoints,
                           int otherBankedPoints) const;
    // The same, on a turn already worked out for these banked points (TurnFor is the costly part).
    ExpertKeep ChooseFaces(std::span<const int> faces, const ExpertTable::Turn& turn, int turnPoints) const;
    AIAction Act(const ScoreSetResult& thrown, int bankedPoints, int turnPoints, int otherBankedPoints) const;

    const ExpertTable& Table() const { return *table_; }
    const std::shared_ptr<const ExpertTable>& SharedTable() const { return table_; }

private:
    std::shared_ptr<const ExpertTable> table_;
};

}  // namespace sixdice
