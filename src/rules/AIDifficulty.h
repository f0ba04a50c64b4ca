#pragma once

#include <optional>
#include <string_view>

namespace sixdice {

// Which computer opponent plays: the fixed heuristic or the one that plays to win.
enum class AIDifficulty : int { Basic = 0, Expert = 1 };

const char* AIDifficultyName(AIDifficulty difficulty);
// "basic" or "expert", as command lines spell them.
std::optional<AIDifficulty> ParseAIDifficulty(std::string_view text);
// A stored choice (0 or 1); anything else is logged and read as Basic.
AIDifficulty AIDifficultyFromInt(int value);

}  // namespace sixdice
