/*
 * Holds the fixed lists of values offered for a custom game and brings a stored setting back into
 * them. The list getters serve both the page, which builds its rows from them, and the code that
 * reads the settings back, so the two agree on what counts as offered. Amounts go through
 * SnapAmount, codes such as who throws first through SnapChoice, and both log a warning when they
 * replace a value.
 */
#include "ui/menus/CustomGameChoices.h"

#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace sixdice {

namespace {

bool Offered(int value, const std::vector<IntOption>& offered) {
    for (const IntOption& option : offered) {
        if (option.intValue == value) {
            return true;
        }
    }
    return false;
}

void WarnSnapped(std::string_view setting, int stored, int used) {
    Log::Warning("The stored custom game setting " + std::string(setting) + " " + std::to_string(stored) +
                 " is not offered; using " + std::to_string(used));
}

}  // namespace

const std::vector<IntOption>& CustomGameChoices::WinningScores() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<IntOption> choices{
        {"1,000", 1000}, {"2,000", 2000}, {"5,000", 5000}, {"10,000", 10000}};
    return choices;
}

const std::vector<IntOption>& CustomGameChoices::FirstTurns() {
    static const std::vector<IntOption> choices{{"You", 0}, {"Opponent", 1}, {"Random", 2}};
    return choices;
}

const std::vector<IntOption>& CustomGameChoices::PointsToStart() {
    static const std::vector<IntOption> choices{{"None", 0}, {"300", 300}, {"500", 500}, {"1,000", 1000}};
    return choices;
}

const std::vector<IntOption>& CustomGameChoices::Komi() {
    static const std::vector<IntOption> choices{{"Off", 0}, {"On", 1}};
    return choices;
}

const std::vector<IntOption>& CustomGameChoices::Difficulties() {
    static const std::vector<IntOption> choices{{"Basic", 0}, {"Expert", 1}};
    return choices;
}

int CustomGameChoices::SnapAmount(std::string_view setting, int stored,
                                  const std::vector<IntOption>& offered) {
    // An empty list leaves nothing to snap to, so the stored value passes through without a
    // warning; this also keeps front() below from being called on an empty vector.
    if (offered.empty() || Offered(stored, offered)) {
        return stored;
    }
    int nearest = offered.front().intValue;
    for (const IntOption& option : offered) {
        // Widened before subtracting, because a stored value near the limits of int would overflow
        // a plain int difference.
        const long long distance = std::llabs(static_cast<long long>(option.intValue) - stored);
        const long long best = std::llabs(static_cast<long long>(nearest) - stored);
        // The tie rule makes the result independent of list order. With the winning scores, 3500
        // is 1500 away from both 2000 and 5000 and becomes 2000; 20000 becomes 10000.
        if (distance < best || (distance == best && option.intValue < nearest)) {
            nearest = option.intValue;
        }
    }
    WarnSnapped(setting, stored, nearest);
    return nearest;
}

int CustomGameChoices::SnapChoice(std::string_view setting, int stored, const std::vector<IntOption>& offered,
                                  int fallback) {
    // The numbers here are codes, so being numerically near means nothing and the caller names the
    // replacement. The fallback is not checked against the list: callers must pass an offered
    // value.
    if (Offered(stored, offered)) {
        return stored;
    }
    WarnSnapped(setting, stored, fallback);
    return fallback;
}

}  // namespace sixdice
