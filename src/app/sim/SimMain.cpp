#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/Simulation.h"
#include "app/tool/Arguments.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

constexpr const char* USAGE =
    "usage: sixdice-sim --games N --seed S [--mode quick|custom|splitscreen] [--winning-score W]\n"
    "                   [--points-to-start P] [--komi 0|1] [--first-turn player|opponent|random]\n"
    "                   [--data-dir DIR]\n"
    "  --winning-score, --points-to-start, --komi and --first-turn set up a custom game.";

std::optional<SimOptions> ParseArguments(const std::vector<std::string_view>& args) {
    SimOptions options;
    bool haveGames = false;
    bool haveSeed = false;
    bool customOnly = false;
    std::optional<SimMode> mode;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (i + 1 >= args.size()) {
            return std::nullopt;
        }
        const std::string_view value = args[++i];
        if (name == "--games") {
            const auto games = tool::ParseInt(value);
            if (!games || *games < 1) {
                return std::nullopt;
            }
            options.games = *games;
            haveGames = true;
        } else if (name == "--seed") {
            const auto seed = tool::ParseInteger(value);
            if (!seed) {
                return std::nullopt;
            }
            options.seed = static_cast<std::uint64_t>(*seed);
            haveSeed = true;
        } else if (name == "--mode") {
            static const std::map<std::string_view, SimMode> modes{{"quick", SimMode::Quick},
                                                                   {"custom", SimMode::Custom},
                                                                   {"splitscreen", SimMode::SplitScreen}};
            const auto it = modes.find(value);
            if (it == modes.end()) {
                return std::nullopt;
            }
            mode = it->second;
        } else if (name == "--winning-score" || name == "--points-to-start") {
            const auto points = tool::ParseInt(value);
            if (!points || *points < 0) {
                return std::nullopt;
            }
            (name == "--winning-score" ? options.winningScore : options.pointsToStart) = *points;
            customOnly = true;
        } else if (name == "--komi") {
            if (value != "0" && value != "1") {
                return std::nullopt;
            }
            options.komi = value == "1" ? 1 : 0;
            customOnly = true;
        } else if (name == "--first-turn") {
            static const std::map<std::string_view, FirstTurn> turns{{"player", FirstTurn::Player},
                                                                     {"opponent", FirstTurn::Opponent},
                                                                     {"random", FirstTurn::Random}};
            const auto it = turns.find(value);
            if (it == turns.end()) {
                return std::nullopt;
            }
            options.firstTurn = it->second;
            customOnly = true;
        } else if (name == "--data-dir") {
            if (value.empty()) {
                return std::nullopt;
            }
            options.dataFolder = std::string(value);
        } else {
            return std::nullopt;
        }
    }
    // Custom settings name a custom game; with another mode they would be silently ignored.
    if (customOnly && mode && *mode != SimMode::Custom) {
        return std::nullopt;
    }
    options.mode = mode.value_or(customOnly ? SimMode::Custom : SimMode::Quick);
    if (!haveGames || !haveSeed || options.winningScore < 1) {
        return std::nullopt;
    }
    return options;
}

}  // namespace
}  // namespace sixdice

int main(int argc, char** argv) {
    using namespace sixdice;
    Log::SetMinimumLevel(LogLevel::Error);
    const std::optional<SimOptions> options =
        ParseArguments(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "%s\n", USAGE);
        return 2;
    }
    const SimReport report = RunSimulation(*options);
    int finished = 0;
    int playerWins = 0;
    int opponentWins = 0;
    MatchCounters totals;
    double simSeconds = 0.0;
    for (const SimGame& game : report.games) {
        finished += game.finished ? 1 : 0;
        if (game.finished && game.winner) {
            (*game.winner == PlayerType::Player ? playerWins : opponentWins) += 1;
        }
        totals.turns += game.counters.turns;
        totals.throws += game.counters.throws;
        totals.busts += game.counters.busts;
        totals.hotDice += game.counters.hotDice;
        totals.refusedCommands += game.counters.refusedCommands;
        simSeconds += game.simSeconds;
    }
    nlohmann::ordered_json out{{"games", report.games.size()},
                               {"finished", finished},
                               {"wins", {{"Player", playerWins}, {"Opponent", opponentWins}}},
                               {"turns", totals.turns},
                               {"throws", totals.throws},
                               {"busts", totals.busts},
                               {"hotDice", totals.hotDice},
                               {"refusedCommands", totals.refusedCommands},
                               {"simSeconds", simSeconds},
                               {"cpuSeconds", report.cpuSeconds}};
    std::cout << out.dump() << '\n';
    return 0;
}
