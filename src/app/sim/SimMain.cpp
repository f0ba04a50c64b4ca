#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/CommandLine.h"
#include "app/sim/Simulation.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

// A million games is hours of CPU; more is a typo.
constexpr int MAX_GAMES = 1000000;
// Far above any score a game is played to, and far below where points could overflow.
constexpr int MAX_POINTS = 1000000;

// Nothing when the simulation should run, else how the program stops.
std::optional<int> ParseArguments(int argc, char** argv, SimOptions& options) {
    CLI::App app("Plays whole games headless with real physics and prints them as JSON.", "sixdice-sim");
    std::string dataFolder;
    app.add_option("--games", options.games, "how many games to play")
        ->required()
        ->check(CLI::Range(1, MAX_GAMES));
    app.add_option("--seed", options.seed, "the seed of the first game; each game has its own")->required();
    CLI::Option* mode = app.add_option("--mode", options.mode,
                                       "the kind of game (default quick, or custom with the custom settings)")
                            ->transform(CLI::CheckedTransformer(
                                std::map<std::string, SimMode>{{"quick", SimMode::Quick},
                                                               {"custom", SimMode::Custom},
                                                               {"splitscreen", SimMode::SplitScreen}},
                                CLI::ignore_case));
    CLI::Option_group* custom = app.add_option_group("Custom game", "settings of a custom game");
    custom->add_option("--winning-score", options.winningScore, "points that win")
        ->check(CLI::Range(1, MAX_POINTS));
    custom
        ->add_option("--points-to-start", options.pointsToStart, "points a turn needs before the first bank")
        ->check(CLI::Range(0, MAX_POINTS));
    custom->add_option("--komi", options.komi, "1: the second player starts with a head start")
        ->check(CLI::IsMember({0, 1}));
    custom->add_option("--first-turn", options.firstTurn, "who throws first")
        ->transform(
            CLI::CheckedTransformer(std::map<std::string, FirstTurn>{{"player", FirstTurn::Player},
                                                                     {"opponent", FirstTurn::Opponent},
                                                                     {"random", FirstTurn::Random}},
                                    CLI::ignore_case));
    app.add_option("--data-dir", dataFolder, "where the games keep files (default: a temporary folder)")
        ->check(NON_EMPTY);
    if (const std::optional<int> exit = ParseMainCommandLine(app, argc, argv)) {
        return exit;
    }
    const bool customGiven = custom->count_all() > 0;
    // Custom settings name a custom game; with another mode they would be silently ignored.
    if (customGiven && mode->count() > 0 && options.mode != SimMode::Custom) {
        std::fprintf(stderr, "sixdice-sim: the custom-game settings need --mode custom\n");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (mode->count() == 0) {
        options.mode = customGiven ? SimMode::Custom : SimMode::Quick;
    }
    options.dataFolder = dataFolder;
    return std::nullopt;
}

}  // namespace
}  // namespace sixdice

int main(int argc, char** argv) {
    using namespace sixdice;
    Log::SetMinimumLevel(LogLevel::Error);
    SimOptions options;
    if (const std::optional<int> exit = ParseArguments(argc, argv, options)) {
        return *exit;
    }
    const SimReport report = RunSimulation(options);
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
