/*
 * Decides whether a die drops, picks its rarity and then the die, and hands it to the player's
 * stored collection. RollForPlayerReward draws through RollForItemDrop and GetRandomItem, then
 * passes a hit to AwardDie, which saves it and signals the win. Low rolls are the lucky ones: a
 * rarity's threshold is the highest roll that still reaches it. The winnable rarities start empty,
 * so authored values must be applied before anything can drop, and refused data empties the list
 * again.
 */
#include "progression/GameRewardsManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/AuthoredNumber.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"

namespace sixdice {

namespace {

constexpr int ROLL_MIN = 1;
// Fresh rolls stop at 99, so 100 comes only from clamping: a roll of 99 with a modifier of -10
// gives 109, which is cut to 100.
constexpr int ROLL_MAX = 100;
constexpr int INTEGER_ROLL_END = 100;  // integer rolls are 1..99

// Modifiers arrive with the game options from the host; an extreme one must not overflow.
int SaturatingSubtract(int a, int b) {
    // The difference is taken in 64 bits because two ints can differ by more than an int holds.
    // For example, 1 minus the lowest int becomes the highest int instead of overflowing.
    const std::int64_t difference = static_cast<std::int64_t>(a) - b;
    return static_cast<int>(std::clamp<std::int64_t>(difference, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Both numbers are required: at() throws on a missing key, and ApplyAuthoredValues turns that
// exception into a refusal of the whole file.
RewardRateModifiers ReadModifiers(const nlohmann::json& rewards, const char* key) {
    const auto it = rewards.find(key);
    if (it == rewards.end() || !it->is_object()) {
        throw std::invalid_argument(std::string("\"") + key +
                                    "\" must be an object with \"global\" and \"rarity\"");
    }
    RewardRateModifiers modifiers;
    constexpr std::int64_t LOW = std::numeric_limits<int>::min();
    constexpr std::int64_t HIGH = std::numeric_limits<int>::max();
    modifiers.global = AuthoredInt(it->at("global"), std::string(key) + ".global", LOW, HIGH);
    modifiers.rarity = AuthoredInt(it->at("rarity"), std::string(key) + ".rarity", LOW, HIGH);
    return modifiers;
}

}  // namespace

// Keeps pointers and a reference to its arguments and owns none of them, so all three must outlive
// the manager.
GameRewardsManager::GameRewardsManager(PlayerDataInterface& playerData, const DiceCollection& catalogue,
                                       Random& random)
    : DataAsset("GameRewardsManager"),
      playerDataInterface(&playerData),
      diceCollection(&catalogue),
      random_(random) {}

int GameRewardsManager::IntegerRoll() {
    return random_.Range(ROLL_MIN, INTEGER_ROLL_END);
}

int GameRewardsManager::ClampedRoll(int roll) {
    if (roll == 0) {
        roll = IntegerRoll();
    }
    return std::clamp(roll, ROLL_MIN, ROLL_MAX);
}

// The result of AwardDie is dropped on purpose of the return value: the caller gets the rolled die
// even when the collection is full or the save fails.
const CollectibleDie* GameRewardsManager::RollForPlayerReward(RewardRateModifiers rewardRateModifiers) {
    const CollectibleDie* die = RollForItemDrop(rewardRateModifiers);
    if (die != nullptr) {
        AwardDie(*die);
    }
    return die;
}

// A die the player does not own reads back as quantity 0 and passes the limit check. With six
// owned, nothing is written and no signal is sent. Listeners of m_DieWon can rely on the die
// already being stored.
bool GameRewardsManager::AwardDie(const CollectibleDie& dieWon) {
    const int quantity = playerDataInterface->GetPlayerCollectedDie(dieWon.id).quantity;
    if (quantity >= PlayerCollectedDie::MAX_QUANTITY) {
        return false;
    }
    if (!playerDataInterface->AddDieToPlayer(dieWon)) {
        return false;
    }
    m_DieWon.Invoke(dieWon);
    return true;
}

// Modifiers are subtracted, so a positive one improves the odds: a first roll of 60 misses at a
// drop rate of 50, but a global modifier of 15 makes it 45, which drops. The second roll is drawn
// even when nothing drops.
const CollectibleDie* GameRewardsManager::RollForItemDrop(RewardRateModifiers rewardRateModifiers) {
    const int firstRoll = ClampedRoll(0);
    const int secondRoll = ClampedRoll(0);
    int dropRoll = ClampedRoll(SaturatingSubtract(firstRoll, rewardRateModifiers.global));
    const int rarityRoll = ClampedRoll(SaturatingSubtract(secondRoll, rewardRateModifiers.rarity));
    // A player with nothing but the default die always gets a first die.
    if (playerDataInterface->Load(false).diceCollection.size() <= 1) {
        // Set after the clamping, because ClampedRoll would read 0 as a request for a fresh roll.
        // At 0 the test below passes for a drop rate of zero or more.
        dropRoll = 0;
    }
    if (dropRoll > globalDropRate) {
        return nullptr;
    }
    return GetRandomItem(rarityRoll);
}

// Starts at the rarest rarity the roll reaches and moves towards commoner ones while the catalogue
// has no die of that rarity. With thresholds 5, 30 and 100, a roll of 20 selects 30, and if that
// rarity has no dice the pick comes from 100. Null means that no rarity fits or that the search
// ended without a die.
const CollectibleDie* GameRewardsManager::GetRandomItem(int roll) {
    const CollectibleRarity* rarity = BestRarityForRoll(ClampedRoll(roll));
    if (rarity == nullptr) {
        return nullptr;
    }
    std::vector<const CollectibleDie*> list = WinnableDiceByRarity(*rarity);
    while (list.empty()) {
        // Common is the end of the fallback, even if a rarity with a higher threshold is listed.
        if (rarity->type == CollectibleRarityType::Common) {
            return nullptr;
        }
        rarity = NextBestRarity(*rarity);
        if (rarity == nullptr) {
            return nullptr;
        }
        list = WinnableDiceByRarity(*rarity);
    }
    // The upper end of Range is exclusive, as for the integer rolls, so the size itself is passed.
    // The clamp below keeps the index inside the list, which is not empty here.
    const int k = random_.Range(0, static_cast<int>(list.size()));
    return list[static_cast<size_t>(std::clamp(k, 0, static_cast<int>(list.size()) - 1))];
}

// The smallest threshold that is not below the roll wins; between equal thresholds the one listed
// first is kept. With 5, 30 and 100, roll 5 gives 5 and roll 6 gives 30. Null when no threshold
// reaches the roll.
const CollectibleRarity* GameRewardsManager::BestRarityForRoll(int roll) {
    const int clamped = ClampedRoll(roll);
    const CollectibleRarity* best = nullptr;
    for (const CollectibleRarity* rarity : winnableRarities) {
        if (rarity->rarity >= clamped && (best == nullptr || rarity->rarity < best->rarity)) {
            best = rarity;
        }
    }
    return best;
}

// Sorts a copy by falling threshold, so the entry just before the current one is the next
// commoner: in 100, 30, 5 the step from 5 leads to 30. The search compares addresses, so a copy of
// a rarity is not found and gives null, as does the first entry.
const CollectibleRarity* GameRewardsManager::NextBestRarity(const CollectibleRarity& currentRarity) const {
    std::vector<const CollectibleRarity*> commonFirst = winnableRarities;
    std::stable_sort(
        commonFirst.begin(), commonFirst.end(),
        [](const CollectibleRarity* a, const CollectibleRarity* b) { return a->rarity > b->rarity; });
    const auto it = std::find(commonFirst.begin(), commonFirst.end(), &currentRarity);
    if (it == commonFirst.end() || it == commonFirst.begin()) {
        return nullptr;
    }
    return *(it - 1);
}

std::vector<const CollectibleDie*> GameRewardsManager::WinnableDiceByRarity(
    const CollectibleRarity& rarity) const {
    std::vector<const CollectibleDie*> dice;
    for (const CollectibleDie* die : diceCollection->collectibleDice) {
        // Rarities are matched by address, so the argument must be the catalogue's own object, as
        // FindRarity returns it.
        if (die->rarity == &rarity) {
            dice.push_back(die);
        }
    }
    return dice;
}

// Everything is read into locals and assigned only once all of it has passed. A refusal therefore
// leaves the rates and modifiers as they were and clears only the rarities, which is enough to
// stop drops.
bool GameRewardsManager::ApplyAuthoredValues(const nlohmann::json& rewards) {
    try {
        if (!rewards.is_object()) {
            throw std::invalid_argument("the rewards file must hold an object");
        }
        std::vector<const CollectibleRarity*> rarities;
        for (const nlohmann::json& name : rewards.at("winnableRarities")) {
            const CollectibleRarity* rarity = diceCollection->FindRarity(name.get<std::string>());
            // A threshold of 0 or less could not be reached, since clamped rolls start at 1.
            if (rarity == nullptr || rarity->type == CollectibleRarityType::Unwinnable ||
                rarity->rarity <= 0) {
                throw std::invalid_argument("winnable rarity " + name.dump() +
                                            " is not a winnable rarity of the catalogue");
            }
            rarities.push_back(rarity);
        }
        // This guarantees that BestRarityForRoll finds a rarity for each roll from 1 to 100, so a
        // successful drop roll is not lost for want of a matching threshold.
        const bool commonCoversEveryRoll = std::any_of(rarities.begin(), rarities.end(), [](const auto* r) {
            return r->type == CollectibleRarityType::Common && r->rarity >= ROLL_MAX;
        });
        if (!commonCoversEveryRoll) {
            throw std::invalid_argument("a Common rarity with threshold 100 or more must be winnable");
        }
        const int dropRate = rewards.value("globalDropRate", DEFAULT_GLOBAL_DROP_RATE);
        const RewardRateModifiers online = ReadModifiers(rewards, "onlineRateModifiers");
        const RewardRateModifiers happyHour = ReadModifiers(rewards, "happyHourRateModifiers");
        winnableRarities = std::move(rarities);
        globalDropRate = dropRate;
        onlineRateModifiers = online;
        happyHourRateModifiers = happyHour;
        return true;
    } catch (const std::exception& error) {
        Log::Error(std::string("Rewards data refused, no dice will drop: ") + error.what());
        winnableRarities.clear();
        return false;
    }
}

bool GameRewardsManager::LoadAuthoredValues() {
    const std::optional<nlohmann::json> rewards = AssetFolder::LoadJson(REWARDS_FILE);
    if (!rewards) {
        Log::Error("Rewards data missing, no dice will drop");
        winnableRarities.clear();
        return false;
    }
    return ApplyAuthoredValues(*rewards);
}

}  // namespace sixdice
