#include "app/tool/RewardCommand.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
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

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int Usage(std::string_view problem) {
    std::fprintf(stderr, "sixdice-tool reward: %.*s\nusage: sixdice-tool reward %s\n",
                 static_cast<int>(problem.size()), problem.data(), REWARD_USAGE);
    return EXIT_USAGE;
}

std::optional<RewardArgs> ParseArgs(CommandArgs args, std::string& problem) {
    RewardArgs parsed;
    std::optional<std::uint64_t> seed;
    std::optional<int> rolls;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (flag == "--owned") {
            while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                parsed.owned.emplace_back(args[++i]);
            }
            continue;
        }
        const std::string_view value = i + 1 < args.size() ? args[++i] : std::string_view();
        bool valid = false;
        if (flag == "--seed") {
            seed = ParseNumber<std::uint64_t>(value);
            valid = seed.has_value();
        } else if (flag == "--rolls") {
            rolls = ParseNumber<int>(value);
            valid = rolls.has_value() && *rolls >= 0;
        } else if (flag == "--global" || flag == "--rarity") {
            const std::optional<int> modifier = ParseNumber<int>(value);
            (flag == "--global" ? parsed.modifiers.global : parsed.modifiers.rarity) = modifier.value_or(0);
            valid = modifier.has_value();
        } else {
            problem = "unknown argument " + std::string(flag);
            return std::nullopt;
        }
        if (!valid) {
            problem = std::string(flag) + " needs a whole number, not \"" + std::string(value) + "\"";
            return std::nullopt;
        }
    }
    if (!seed || !rolls) {
        problem = "--seed and --rolls are required";
        return std::nullopt;
    }
    parsed.seed = *seed;
    parsed.rolls = *rolls;
    return parsed;
}

// A data folder of its own, removed when done, so the player's real collection is never touched.
class ThrowAwayFolder {
public:
    ThrowAwayFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sixdice-reward-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ThrowAwayFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
    }
    ThrowAwayFolder(const ThrowAwayFolder&) = delete;
    ThrowAwayFolder& operator=(const ThrowAwayFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int RunReward(CommandArgs args) {
    std::string problem;
    const std::optional<RewardArgs> parsed = ParseArgs(args, problem);
    if (!parsed) {
        return Usage(problem);
    }
    const std::unique_ptr<DiceCollection> catalogue = DiceCollection::LoadAuthored();
    for (const std::string& id : parsed->owned) {
        if (!catalogue->HasDieById(id)) {
            return Usage("no die with id " + id + " in the catalogue");
        }
    }
    ThrowAwayFolder folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "sixdice-tool reward: cannot create a temporary data folder\n");
        return EXIT_FAILURE;
    }
    NullAnalyticsSink analyticsSink;
    AnalyticsService analytics(analyticsSink);
    PlayerDataInterface playerData(*catalogue, analytics, FileSystem::Disk(), folder.Path());
    Random random(parsed->seed);
    GameRewardsManager rewards(playerData, *catalogue, random);
    rewards.LoadAuthoredValues();
    for (const std::string& id : parsed->owned) {
        playerData.AddDieToPlayer(catalogue->GetDieById(id));
    }

    std::map<CollectibleRarityType, int> byRarity{{CollectibleRarityType::Common, 0},
                                                  {CollectibleRarityType::Rare, 0},
                                                  {CollectibleRarityType::Epic, 0}};
    int drops = 0;
    for (int roll = 0; roll < parsed->rolls; ++roll) {
        if (const CollectibleDie* die = rewards.RollForPlayerReward(parsed->modifiers)) {
            ++drops;
            ++byRarity[die->rarity->type];
        }
    }

    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const auto& [type, count] : byRarity) {
        counts[std::string(CollectibleRarityTypeName(type))] = count;
    }
    nlohmann::ordered_json out;
    out["rolls"] = parsed->rolls;
    out["drops"] = drops;
    out["byRarity"] = std::move(counts);
    std::printf("%s\n", out.dump().c_str());
    return EXIT_OK;
}

}  // namespace sixdice::tool
