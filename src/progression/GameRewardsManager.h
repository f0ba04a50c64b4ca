#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/DataAsset.h"
#include "platform/core/Signal.h"
#include "rules/GameOptions.h"

namespace sixdice {

class CollectibleDie;
class CollectibleRarity;
class DiceCollection;
class PlayerDataInterface;
class Random;

using DieWonEvent = Signal<const CollectibleDie&>;

// The end-of-game roll for a collectible die: does anything drop, of which rarity, which die.
// Holds no state between rolls; draws come from the scene's Random.
class GameRewardsManager : public DataAsset {
public:
    static constexpr std::string_view REWARDS_FILE = "progression/rewards.json";
    static constexpr int DEFAULT_GLOBAL_DROP_RATE = 50;

    GameRewardsManager(PlayerDataInterface& playerData, const DiceCollection& catalogue, Random& random);

    PlayerDataInterface* playerDataInterface;
    const DiceCollection* diceCollection;
    std::vector<const CollectibleRarity*> winnableRarities;
    int globalDropRate = DEFAULT_GLOBAL_DROP_RATE;
    RewardRateModifiers onlineRateModifiers;
    RewardRateModifiers happyHourRateModifiers;
    DieWonEvent m_DieWon;

    // The whole roll; the die that dropped (awarded or not, when six are owned), or null.
    const CollectibleDie* RollForPlayerReward(RewardRateModifiers rewardRateModifiers);
    // Adds the die unless six are owned; m_DieWon follows a successful save. True when awarded.
    bool AwardDie(const CollectibleDie& dieWon);
    const CollectibleDie* RollForItemDrop(RewardRateModifiers rewardRateModifiers);
    const CollectibleDie* GetRandomItem(int roll);
    const CollectibleRarity* BestRarityForRoll(int roll);
    const CollectibleRarity* NextBestRarity(const CollectibleRarity& currentRarity) const;
    std::vector<const CollectibleDie*> WinnableDiceByRarity(const CollectibleRarity& rarity) const;
    // 0 means "draw a fresh roll"; anything else is clamped to 1..100.
    int ClampedRoll(int roll);

    // Fills the authored values from rewards.json, rarities named as in the catalogue. On malformed
    // data nothing drops, and the error is logged.
    bool ApplyAuthoredValues(const nlohmann::json& rewards);
    bool LoadAuthoredValues();

private:
    int IntegerRoll();

    Random& random_;
};

}  // namespace sixdice
