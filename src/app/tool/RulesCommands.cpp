#include "app/tool/RulesCommands.h"

#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/tool/Arguments.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "rules/DiceAIBasic.h"
#include "rules/GameOptions.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"

namespace sixdice::tool {

namespace {

constexpr const char* SCORE_USAGE = "usage: sixdice-tool score [V1 ... V6]   (face values 1 to 6)";
constexpr const char* AI_USAGE =
    "usage: sixdice-tool ai --points-to-start N --winning-score N --banked N --turn N [--seed N] V1 [... V6]";
constexpr const char* KOMI_USAGE = "usage: sixdice-tool komi WINNING_SCORE";

int Usage(const char* usage) {
    std::fprintf(stderr, "%s\n", usage);
    return EXIT_USAGE;
}

// Dice on a scratch scene, one per value, in input order.
class LooseDice {
public:
    explicit LooseDice(const std::vector<int>& values) : scene_(clock_) {
        for (size_t i = 0; i < values.size(); ++i) {
            Entity& die = scene_.CreateEntity("Die" + std::to_string(i));
            die.AddComponent<PlainDie>(static_cast<int>(i), values[i]);
            dice_.push_back(&die);
            positions_[&die] = static_cast<int>(i);
        }
    }
    const std::vector<Entity*>& Dice() const { return dice_; }
    nlohmann::ordered_json Positions(const std::vector<Entity*>& dice) const {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (Entity* die : dice) {
            list.push_back(positions_.at(die));
        }
        return list;
    }

private:
    ManualClock clock_;
    Scene scene_;
    std::vector<Entity*> dice_;
    std::map<const Entity*, int> positions_;
};

std::optional<std::vector<int>> ParseFaces(CommandArgs args) {
    if (args.size() > 6) {
        return std::nullopt;
    }
    std::vector<int> values;
    for (std::string_view arg : args) {
        const std::optional<int> v = ParseInt(arg);
        if (!v || *v < 1 || *v > 6) {
            return std::nullopt;
        }
        values.push_back(*v);
    }
    return values;
}

void PrintJson(const nlohmann::ordered_json& json) {
    std::cout << json.dump() << '\n';
}

}  // namespace

int RunScore(CommandArgs args) {
    const std::optional<std::vector<int>> faces = ParseFaces(args);
    if (!faces) {
        return Usage(SCORE_USAGE);
    }
    LooseDice dice(*faces);
    const ScoreSetResult result(dice.Dice());
    nlohmann::ordered_json sets = nlohmann::ordered_json::array();
    for (const ScoreSet& set : result.scoreSets) {
        sets.push_back({{"score", set.score}, {"dice", dice.Positions(set.dice)}});
    }
    PrintJson({{"scoreSets", sets},
               {"potentialScore", result.potentialScore},
               {"allSelectedScore", result.allSelectedScore}});
    return EXIT_OK;
}

int RunAi(CommandArgs args) {
    std::map<std::string_view, std::optional<long long>> options{{"--points-to-start", std::nullopt},
                                                                 {"--winning-score", std::nullopt},
                                                                 {"--banked", std::nullopt},
                                                                 {"--turn", std::nullopt},
                                                                 {"--seed", 0LL}};
    std::vector<std::string_view> faceArgs;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto option = options.find(args[i]);
        if (option == options.end()) {
            faceArgs.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || !(option->second = ParseInteger(args[i + 1]))) {
            return Usage(AI_USAGE);
        }
        ++i;
    }
    for (const auto& [name, value] : options) {
        const bool fitsInt =
            value && *value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max();
        if (!value || (name != "--seed" && !fitsInt)) {
            return Usage(AI_USAGE);
        }
    }
    const std::optional<std::vector<int>> faces = ParseFaces(faceArgs);
    if (!faces || faces->empty()) {
        return Usage(AI_USAGE);
    }
    LooseDice dice(*faces);
    const ScoreSetResult result(dice.Dice());
    if (result.potentialScore == 0) {
        std::fprintf(stderr, "a throw worth nothing is a bust: the computer never decides on it\n");
        return EXIT_USAGE;
    }
    Random random(static_cast<std::uint64_t>(*options["--seed"]));
    const AIAction action = DiceAIBasic::Act(
        static_cast<int>(*options["--points-to-start"]), static_cast<int>(*options["--winning-score"]),
        result, static_cast<int>(*options["--banked"]), static_cast<int>(*options["--turn"]), random);
    PrintJson({{"action", action.actionType == AIActionType::Pass ? "Pass" : "Roll"},
               {"select", dice.Positions(action.diceToSelect)}});
    return EXIT_OK;
}

int RunKomi(CommandArgs args) {
    const std::optional<int> score = args.size() == 1 ? ParseInt(args[0]) : std::nullopt;
    if (!score) {
        return Usage(KOMI_USAGE);
    }
    PrintJson({{"komi", GameOptions::GetKomi(*score)}});
    return EXIT_OK;
}

}  // namespace sixdice::tool
