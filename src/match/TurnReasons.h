#pragma once

#include <span>
#include <string>

#include "rules/GameOptions.h"

namespace sixdice {

// Why the person on turn cannot roll or pass yet, in the words shown next to the dice.
class TurnReasons {
public:
    static constexpr const char* NO_SCORING_DICE = "Select scoring dice";

    // The selected dice that score nothing, e.g. "A single 4 scores nothing", "Two 6s score nothing";
    // empty when every selected die belongs to a score.
    static std::string NothingScores(std::span<const int> selectedFaces);
    // "Bank needs 300 this turn": the points this turn must bring before a first bank.
    static std::string BankNeeds(const PlayerPointsStruct& points, int pointsToStart);
    // The reason for the greyer of the two tabs, or empty when both may be used.
    static std::string WhyGreyed(std::span<const int> selectedFaces, const PlayerPointsStruct& points,
                                 int pointsToStart);
};

}  // namespace sixdice
