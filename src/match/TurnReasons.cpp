/*
 * Words the reason why the current selection cannot be rolled or banked. WhyGreyed picks the first
 * obstacle that applies: nothing selected, a selection worth nothing, then too few points to bank.
 * An empty string means that no obstacle was found.
 */
#include "match/TurnReasons.h"

#include <array>
#include <cctype>
#include <vector>

#include "rules/ThrowScore.h"

namespace sixdice {

namespace {
const std::array<const char*, 7> COUNT_WORDS{"", "a", "two", "three", "four", "five", "six"};
}  // namespace

std::string TurnReasons::NothingScores(std::span<const int> selectedFaces) {
    if (selectedFaces.empty() || ThrowScore::OfFaces(selectedFaces).allSelectedScore > 0) {
        return {};
    }
    std::array<int, 7> counts{};
    for (const int face : selectedFaces) {
        // Slot 0 collects values outside 1 to 6, which are reported as dice not read yet.
        ++counts[face >= 1 && face <= 6 ? static_cast<size_t>(face) : 0];
    }
    // A selection worth nothing as a whole: the 1s, the 5s and the sets of three or more score,
    // every other die is what spoils it.
    std::vector<std::string> parts;
    int spoiling = 0;
    for (size_t face = 2; face <= 6; ++face) {
        if (face == 5 || counts[face] == 0 || counts[face] >= 3) {
            continue;
        }
        const std::string value = std::to_string(face);
        // Counts of 3 or more were skipped above, so the plural here means a pair. Faces 2, 2 and
        // 3 give "Two 2s and a 3 score nothing".
        parts.push_back(counts[face] == 1 ? "a " + value
                                          : std::string(COUNT_WORDS[counts[face]]) + " " + value + "s");
        spoiling += counts[face];
    }
    if (counts[0] > 0) {
        parts.push_back(counts[0] == 1 ? "a die not read yet" : "dice not read yet");
        spoiling += counts[0];
    }
    if (parts.size() == 1 && spoiling == 1 && counts[0] == 0) {
        // Drops the leading "a " before adding "a single ", so a lone 4 reads "A single 4 scores
        // nothing".
        parts[0] = "a single " + parts[0].substr(2);
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += i == 0 ? "" : (i + 1 == parts.size() ? " and " : ", ");
        text += parts[i];
    }
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + (spoiling == 1 ? " scores nothing" : " score nothing");
}

std::string TurnReasons::BankNeeds(const PlayerPointsStruct& points, int pointsToStart) {
    if (points.Total() >= pointsToStart) {
        return {};
    }
    // Subtracts banked points alone, so this is the whole turn's need, not what is still lacking:
    // 500 to start with 200 banked gives 300.
    return "Bank needs " + std::to_string(pointsToStart - points.bankedPoints) + " this turn";
}

std::string TurnReasons::WhyGreyed(std::span<const int> selectedFaces, const PlayerPointsStruct& points,
                                   int pointsToStart) {
    if (selectedFaces.empty()) {
        return NO_SCORING_DICE;
    }
    if (points.selectedPoints <= 0) {
        std::string nothing = NothingScores(selectedFaces);
        return nothing.empty() ? NO_SCORING_DICE : nothing;
    }
    return BankNeeds(points, pointsToStart);
}

}  // namespace sixdice
