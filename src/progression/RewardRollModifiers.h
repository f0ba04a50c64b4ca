#pragma once

namespace sixdice {

// The two adjustments of the reward roll, as the game options carry them: `global` is taken off the
// drop roll (a drop grows likelier), `rarity` off the rarity roll (rarer dice grow likelier).
struct RewardRollModifiers {
    int global = 0;
    int rarity = 0;

    friend bool operator==(const RewardRollModifiers&, const RewardRollModifiers&) = default;
};

}  // namespace sixdice
