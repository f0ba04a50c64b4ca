/*
 * Converts rarity types to and from their authored names through one shared table, so both
 * directions agree.
 */
#include "progression/CollectibleRarity.h"

#include <array>
#include <utility>

namespace sixdice {

namespace {
constexpr std::array<std::pair<CollectibleRarityType, std::string_view>, 4> RARITY_TYPE_NAMES{{
    {CollectibleRarityType::Common, "Common"},
    {CollectibleRarityType::Rare, "Rare"},
    {CollectibleRarityType::Epic, "Epic"},
    {CollectibleRarityType::Unwinnable, "Unwinnable"},
}};
}  // namespace

std::string_view CollectibleRarityTypeName(CollectibleRarityType type) {
    for (const auto& [member, name] : RARITY_TYPE_NAMES) {
        if (member == type) {
            return name;
        }
    }
    // Reached only by a value outside the table, such as a number cast to the enum.
    return "Unwinnable";
}

std::optional<CollectibleRarityType> CollectibleRarityTypeFromName(std::string_view name) {
    for (const auto& [member, memberName] : RARITY_TYPE_NAMES) {
        // The match is exact, so "common" in lower case gives no type.
        if (memberName == name) {
            return member;
        }
    }
    return std::nullopt;
}

}  // namespace sixdice
