#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/DataAsset.h"
#include "progression/Color32.h"

namespace sixdice {

enum class CollectibleRarityType { Common = 0, Rare = 1, Epic = 2, Unwinnable = 3 };

// "Common", "Rare", "Epic", "Unwinnable".
std::string_view CollectibleRarityTypeName(CollectibleRarityType type);
std::optional<CollectibleRarityType> CollectibleRarityTypeFromName(std::string_view name);

// A rarity and its drop threshold on the 1..100 rarity roll: the smaller the threshold, the rarer.
// Dice of one rarity share one object; the reward search groups dice by that object.
class CollectibleRarity : public DataAsset {
public:
    CollectibleRarity(std::string assetName, CollectibleRarityType rarityType, int threshold,
                      Color32 labelColor)
        : DataAsset(std::move(assetName)), type(rarityType), rarity(threshold), color(labelColor) {}

    CollectibleRarityType type;
    int rarity;
    Color32 color;  // the rarity label on collection cards
};

}  // namespace sixdice
