/*
 * Counts how often the game's reward roll drops a die, and of which rarity, over many rolls from
 * one seed. The options fill a shared argument block at parse time; the returned runner then
 * checks the owned ids against the authored catalogue, sets up a player's data in a temporary
 * folder and rolls in a loop. All rolls share one random source and one player's data, so each
 * starts from the state the previous one left. The totals go to stdout as one JSON object.
 */
#include "app/tool/RewardCommand.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/FileSystem.h"
#include "platform/core/Random.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/GameRewardsManager.h"
#include "progression/PlayerDataInterface.h"

namespace sixdice::tool {

namespace {

struct RewardArgs {
    std::uint64_t seed = 0;
    int rolls = 0;
    std::vector<std::string> owned;
    RewardRateModifiers modifiers;
};

// Ten million rolls take seconds; more is a typo.
constexpr int MAX_ROLLS = 10000000;

// A data folder of its own, removed when done, so the player's real collection is never touched.
class ThrowAwayFolder {
public:
    ThrowAwayFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sixdice-reward-XXXXXX").string();
        // mkdtemp creates the folder and writes its unique name over the X's in place, so pattern
        // holds the real path afterwards. On failure path_ stays empty, which the user of this
        // class must test.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ThrowAwayFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            // The error_code overload reports a failure instead of throwing, as an exception
            // leaving a destructor would end the program.
            std::filesystem::remove_all(path_, ec);
        }
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // used it.
    ThrowAwayFolder(const ThrowAwayFolder&) = delete;
    ThrowAwayFolder& operator=(const ThrowAwayFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

int RunReward(const RewardArgs& args) {
    const std::unique_ptr<DiceCollection> catalogue = DiceCollection::LoadAuthored();
    for (const std::string& id : args.owned) {
        if (!catalogue->HasDieById(id)) {
            std::fprintf(stderr, "sixdice-tool reward: no die with id %s in the catalogue\n", id.c_str());
            return EXIT_USAGE;
        }
    }
    ThrowAwayFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "sixdice-tool reward: cannot create a temporary data folder\n");
        return EXIT_FAILURE;
    }
    NullAnalyticsSink analyticsSink;
    AnalyticsService analytics(analyticsSink);
    // Declared after folder, so it is destroyed first and the folder outlives it.
    PlayerDataInterface playerData(*catalogue, analytics, FileSystem::Disk(), folder.Path());
    Random random(args.seed);
    GameRewardsManager rewards(playerData, *catalogue, random);
    rewards.LoadAuthoredValues();
    for (const std::string& id : args.owned) {
        playerData.AddDieToPlayer(catalogue->GetDieById(id));
    }

    // Starts with zeros so that these rarities show up in the output even when nothing dropped.
    std::map<CollectibleRarityType, int> byRarity{{CollectibleRarityType::Common, 0},
                                                  {CollectibleRarityType::Rare, 0},
                                                  {CollectibleRarityType::Epic, 0}};
    int drops = 0;
    for (int roll = 0; roll < args.rolls; ++roll) {
        if (const CollectibleDie* die = rewards.RollForPlayerReward(args.modifiers)) {
            ++drops;
            ++byRarity[die->rarity->type];
        }
    }

    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const auto& [type, count] : byRarity) {
        counts[std::string(CollectibleRarityTypeName(type))] = count;
    }
    nlohmann::ordered_json out;
    out["rolls"] = args.rolls;
    out["drops"] = drops;
    out["byRarity"] = std::move(counts);
    std::printf("%s\n", out.dump().c_str());
    return EXIT_OK;
}

}  // namespace

CommandRunner AddRewardCommand(CLI::App& command) {
    // The options write into these fields during parsing, after this function has returned; the
    // runner's copy of the pointer keeps them alive.
    auto args = std::make_shared<RewardArgs>();
    command.add_option("--seed", args->seed, "the seed of the rolls")->required();
    command.add_option("--rolls", args->rolls, "how many games' reward rolls")
        ->required()
        ->check(CLI::Range(0, MAX_ROLLS));
    command.add_option("--owned", args->owned, "dice the player already owns, by id");
    command.add_option("--global", args->modifiers.global, "the global reward-rate modifier");
    command.add_option("--rarity", args->modifiers.rarity, "the rarity reward-rate modifier");
    return [args] { return RunReward(*args); };
}

}  // namespace sixdice::tool
