#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace sixdice {

// Every way a throw of one to six fair dice can land, as the scoring engine scores it, grouped by what
// a player can keep from it: for each number of dice left after the keep (0: hot dice, all come back)
// the most points a keep leaving that many can bring. More points with the same dice left is never
// worse, so lesser keeps are dropped. Built once, from ScoreSetResult alone.
class ThrowOutcomes {
public:
    static constexpr int MAX_DICE = 6;

    struct Keep {
        int points = 0;
        int diceLeft = 0;
    };
    // Throws that offer the same keeps: how many of the 6^dice equally likely throws do, and their chance.
    struct Outcome {
        long ways = 0;
        double probability = 0.0;
        std::vector<Keep> keeps;
    };

    static const ThrowOutcomes& Get();

    const std::vector<Outcome>& Scoring(int dice) const { return scoring_[static_cast<size_t>(dice)]; }
    long BustWays(int dice) const { return bustWays_[static_cast<size_t>(dice)]; }
    double BustProbability(int dice) const;
    // The greatest common divisor of every score the engine gives: all points move in these steps.
    int PointStep() const { return pointStep_; }
    int MaxPoints() const { return maxPoints_; }

private:
    ThrowOutcomes();

    std::array<std::vector<Outcome>, MAX_DICE + 1> scoring_;
    std::array<long, MAX_DICE + 1> bustWays_{};
    int pointStep_ = 0;
    int maxPoints_ = 0;
};

}  // namespace sixdice
