#pragma once

#include <string>

namespace sixdice {

// How the device writes numbers: the thousands separator and the digit groups, from the user's locale
// (LC_ALL, LC_NUMERIC, LANG). A locale without grouping (C, POSIX) or one that cannot be loaded writes
// as the invariant culture does: groups of three with a comma.
struct NumberCulture {
    char groupSeparator = ',';
    // Digits per group from the right, as std::numpunct gives them; the last repeats.
    std::string grouping = "\3";

    static NumberCulture Invariant() { return {}; }
    static NumberCulture FromLocaleName(const std::string& name);
    // The user's locale, read once.
    static const NumberCulture& Device();
    // For tests: replaces what Device() answers.
    static void SetDevice(const NumberCulture& culture);

    // "N0": a whole number with group separators.
    std::string FormatWhole(long long value) const;
};

}  // namespace sixdice
