/*
 * Command-line access to the scoring engine, both computer opponents and the head-start rule,
 * without playing a game. Each Add function binds options to shared storage and returns a runner
 * that works on it after parsing. The runners that take faces put them as dice on a scratch scene,
 * score the throw with ScoreSetResult and, for an opponent's decision, hand that result on. The
 * engine answers in entities, so LooseDice turns these back into input positions before one JSON
 * line is printed.
 */
#include "app/tool/RulesCommands.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "rules/DiceAIBasic.h"
#include "rules/DiceAIExpert.h"
#include "rules/ExpertTables.h"
#include "rules/GameOptions.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"
#include "rules/ThrowOutcomes.h"

namespace sixdice::tool {

namespace {

// Far above any score a game is played to, and far below where points could overflow.
constexpr int MAX_POINTS = 1000000;

// Dice on a scratch scene, one per value, in input order.
class LooseDice {
public:
    // Each face becomes its own entity, so equal faces stay distinct: for 5 5 2 the two fives are
    // positions 0 and 1. dice_ and positions_ only point at entities made by the scene, so results
    // that refer to these dice must not outlive this object.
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
            // at() throws for a die that did not come from this object, so only results scored
            // from its own Dice() may be passed in.
            list.push_back(positions_.at(die));
        }
        return list;
    }

private:
    // Must stay declared before scene_: members are initialised in declaration order, and the
    // scene takes the clock in its constructor.
    ManualClock clock_;
    Scene scene_;
    std::vector<Entity*> dice_;
    std::map<const Entity*, int> positions_;
};

// At most six faces, each 1 to 6.
CLI::Option* AddFaces(CLI::App& command, std::vector<int>& faces, int fewest) {
    // The range check applies to each value, while expected() bounds how many there are; fewest is
    // 0 where an empty throw is allowed.
    return command.add_option("faces", faces, "face values 1 to 6, at most six")
        ->check(CLI::Range(1, 6))
        ->expected(fewest, 6)
        ->type_name("V");
}

void PrintJson(const nlohmann::ordered_json& json) {
    std::cout << json.dump() << '\n';
}

}  // namespace

CommandRunner AddScoreCommand(CLI::App& command) {
    auto faces = std::make_shared<std::vector<int>>();
    AddFaces(command, *faces, 0);
    return [faces] {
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
    };
}

CommandRunner AddAiCommand(CLI::App& command) {
    struct AiArgs {
        int pointsToStart = 0;
        int winningScore = 0;
        int banked = 0;
        int turn = 0;
        std::uint64_t seed = 0;
        std::vector<int> faces;
    };
    auto args = std::make_shared<AiArgs>();
    command.add_option("--points-to-start", args->pointsToStart, "points a turn needs before the first bank")
        ->required();
    command.add_option("--winning-score", args->winningScore, "points that win")->required();
    command.add_option("--banked", args->banked, "the computer's banked points")->required();
    command.add_option("--turn", args->turn, "points of the turn so far")->required();
    // Optional; when left out the seed is 0, so repeated calls start from the same random state.
    command.add_option("--seed", args->seed, "the seed of the computer's random draws");
    AddFaces(command, args->faces, 1)->required();
    return [args] {
        LooseDice dice(args->faces);
        const ScoreSetResult result(dice.Dice());
        if (result.potentialScore == 0) {
            std::fprintf(stderr, "a throw worth nothing is a bust: the computer never decides on it\n");
            return EXIT_USAGE;
        }
        Random random(args->seed);
        const AIAction action = DiceAIBasic::Act(args->pointsToStart, args->winningScore, result,
                                                 args->banked, args->turn, random);
        PrintJson({{"action", action.actionType == AIActionType::Pass ? "Pass" : "Roll"},
                   {"select", dice.Positions(action.diceToSelect)}});
        return EXIT_OK;
    };
}

CommandRunner AddExpertCommand(CLI::App& command) {
    struct ExpertArgs {
        int winningScore = 0;
        int pointsToStart = 0;
        int komi = 0;
        int banked = 0;
        int other = 0;
        int turn = 0;
        std::vector<int> faces;
    };
    auto args = std::make_shared<ExpertArgs>();
    // The lower limit of 1 matters: with a target of 0, a side with 0 points would already count
    // as the winner below.
    command.add_option("--winning-score", args->winningScore, "points that win")
        ->required()
        ->check(CLI::Range(1, MAX_POINTS));
    command.add_option("--points-to-start", args->pointsToStart, "points a turn needs before the first bank")
        ->check(CLI::Range(0, MAX_POINTS));
    // Changes only the headStart figure in the output. Neither the table's rules nor the choice
    // sees it, so the caller has to include the head start in the banked totals.
    command
        .add_option("--komi", args->komi,
                    "1: the game gives the second player a head start (already in --banked or --other)")
        ->check(CLI::IsMember({0, 1}));
    command.add_option("--banked", args->banked, "the expert's banked points")
        ->required()
        ->check(CLI::NonNegativeNumber);
    command.add_option("--other", args->other, "the other side's banked points")
        ->required()
        ->check(CLI::NonNegativeNumber);
    command.add_option("--turn", args->turn, "points set aside earlier in this turn")
        ->required()
        ->check(CLI::NonNegativeNumber);
    command.add_option("--dice", args->faces, "the faces thrown, 1 to 6, at most six, comma-separated")
        ->required()
        ->delimiter(',')
        ->check(CLI::Range(1, 6))
        ->expected(1, 6);
    return [args] {
        const int step = ThrowOutcomes::Get().PointStep();
        if (args->banked >= args->winningScore || args->other >= args->winningScore) {
            std::fprintf(stderr,
                         "a side that banked the winning score has won: there is nothing to decide\n");
            return EXIT_USAGE;
        }
        // With a step of 50, for example, a turn of 120 leaves 20 and is refused. The check comes
        // before the table is fetched, so bad input is not paid for with a long solve.
        if (args->banked % step != 0 || args->other % step != 0 || args->turn % step != 0) {
            std::fprintf(stderr, "points come in steps of %d\n", step);
            return EXIT_USAGE;
        }
        LooseDice dice(args->faces);
        const ScoreSetResult result(dice.Dice());
        if (result.potentialScore == 0) {
            std::fprintf(stderr, "a throw worth nothing is a bust: the computer never decides on it\n");
            return EXIT_USAGE;
        }
        // A long solve reports its progress on stderr.
        Log::SetMinimumLevel(LogLevel::Info);
        const DiceAIExpert expert(ExpertTables::For({args->winningScore, args->pointsToStart}));
        // Back to the level main set, so nothing after the solve logs at Info.
        Log::SetMinimumLevel(LogLevel::Warning);
        // Mind the order: own banked points, then the turn, then the other side's points. All
        // three are ints, so a swap would still compile.
        const ExpertChoice choice = expert.Choose(result, args->banked, args->turn, args->other);
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        // Runs over the same list as keep, so entry n of keepFaces is the face of the die at entry
        // n of keep.
        for (Entity* die : choice.keep) {
            values.push_back(die->GetComponent<PlainDie>()->dieValue);
        }
        PrintJson({{"keep", dice.Positions(choice.keep)},
                   {"keepFaces", values},
                   {"keepPoints", choice.keepPoints},
                   {"bank", choice.bank},
                   {"winProbability", choice.winProbability},
                   {"headStart", args->komi == 1 ? GameOptions::GetKomi(args->winningScore) : 0}});
        return EXIT_OK;
    };
}

CommandRunner AddExpertTableCommand(CLI::App& command) {
    auto rules = std::make_shared<ExpertRules>();
    command.add_option("--winning-score", rules->winningScore, "points that win")
        ->required()
        ->check(CLI::Range(1, MAX_POINTS));
    command
        .add_option("--points-to-start", rules->pointsToStart, "points a turn needs before the first bank")
        ->check(CLI::Range(0, MAX_POINTS));
    return [rules] {
        // Times the solve alone; the table is written after the clock has been read.
        const auto start = std::chrono::steady_clock::now();
        const ExpertTable table = ExpertTable::Solve(*rules);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A table that could not be kept makes the command fail without printing JSON, since the
        // file is its purpose.
        if (!ExpertTables::Keep(table)) {
            return EXIT_FAILED;
        }
        // The path is put together here from the folder and the rules, so it has to match where
        // Keep writes. The probability is read at 0 to 0, the start of a game without a head
        // start.
        PrintJson(
            {{"file", (DataFolder::Path() / ExpertTables::FOLDER / ExpertTables::FileName(*rules)).string()},
             {"seconds", seconds},
             {"firstPlayerWinProbability", table.WinProbability(0, 0)}});
        return EXIT_OK;
    };
}

CommandRunner AddKomiCommand(CLI::App& command) {
    auto score = std::make_shared<int>(0);
    command.add_option("WINNING_SCORE", *score, "the custom game's winning score")->required();
    return [score] {
        PrintJson({{"komi", GameOptions::GetKomi(*score)}});
        return EXIT_OK;
    };
}

}  // namespace sixdice::tool
