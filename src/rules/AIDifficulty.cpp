/*
 * Converts the computer's difficulty to a name and back from a word or a number. The two readers
 * treat unknown input differently: text gives no value, a number falls back to Basic.
 */
#include "rules/AIDifficulty.h"

#include <string>

#include "platform/core/Log.h"

namespace sixdice {

const char* AIDifficultyName(AIDifficulty difficulty) {
    return difficulty == AIDifficulty::Expert ? "Expert" : "Basic";
}

std::optional<AIDifficulty> ParseAIDifficulty(std::string_view text) {
    // The match is exact and case-sensitive, so "Expert" as AIDifficultyName spells it is not
    // accepted.
    if (text == "basic") {
        return AIDifficulty::Basic;
    }
    if (text == "expert") {
        return AIDifficulty::Expert;
    }
    return std::nullopt;
}

AIDifficulty AIDifficultyFromInt(int value) {
    if (value == static_cast<int>(AIDifficulty::Expert)) {
        return AIDifficulty::Expert;
    }
    if (value != static_cast<int>(AIDifficulty::Basic)) {
        Log::Warning("Unknown computer difficulty " + std::to_string(value) + "; playing Basic");
    }
    return AIDifficulty::Basic;
}

}  // namespace sixdice
