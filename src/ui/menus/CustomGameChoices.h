#pragma once

#include <string_view>
#include <vector>

#include "ui/widgets/AutomaticMultiSelect.h"

namespace sixdice {

// What the custom-game page offers for each setting; the page shows these and a game starts only with
// one of them.
struct CustomGameChoices {
    static const std::vector<IntOption>& WinningScores();
    static const std::vector<IntOption>& FirstTurns();
    static const std::vector<IntOption>& PointsToStart();
    static const std::vector<IntOption>& Komi();
    static const std::vector<IntOption>& Difficulties();

    // A stored value that is not offered becomes the nearest offered one (ties to the smaller), or the
    // default for choices that are not amounts; a warning names the setting.
    static int SnapAmount(std::string_view setting, int stored, const std::vector<IntOption>& offered);
    static int SnapChoice(std::string_view setting, int stored, const std::vector<IntOption>& offered,
                          int fallback);
};

}  // namespace sixdice
