#pragma once

#include <vector>

#include "rules/ScoreSet.h"

namespace sixdice {

// The rule book: splits a group of dice into score sets and says what the group could bring.
class ScoreSetResult {
public:
    explicit ScoreSetResult(std::vector<Entity*> dice);

    static std::vector<ScoreSet> GenerateScoreSets(const std::vector<Entity*>& dice, bool enableRunScoring);
    // value × 2^factor, the power taken in single precision and truncated first.
    static int Doubler(int value, int factor);

    std::vector<Entity*> diceObjects;
    std::vector<ScoreSet> scoreSets;
    int potentialScore = 0;
    // potentialScore when every evaluated die belongs to a score set, else 0.
    int allSelectedScore = 0;
    bool enableRunScoring = true;
};

}  // namespace sixdice
