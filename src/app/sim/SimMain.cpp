/*
 * Turns a command line into SimOptions, runs the batch and prints one line of JSON with the
 * totals. ParseArguments either fills the options or returns the code to exit with, so main starts
 * no game on a bad command line. After RunSimulation returns, main adds up the games, prints the
 * result to standard output and only then chooses the exit code. A run with failed saves or
 * unwritten records therefore still delivers its figures, with a non-zero exit code.
 */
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
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

// A million games is hours of CPU; more is a typo.
constexpr int MAX_GAMES = 1000000;
// Far above any score a game is played to, and far below where points could overflow.
constexpr int MAX_POINTS = 1000000;

// Nothing when the simulation should run, else how the program stops.
std::optional<int> ParseArguments(int argc, char** argv, SimOptions& options) {
    CLI::App app("Plays whole games headless, with real physics or fair dice, and prints them as JSON.",
                 "sixdice-sim");
    // Parsed as a plain string and copied to options.dataFolder once parsing has succeeded.
    std::string dataFolder;
    app.add_option("--games", options.games, "how many games to play")
        ->required()
        ->check(CLI::Range(1, MAX_GAMES));
    app.add_option("--seed", options.seed, "the seed of the first game; each game has its own")->required();
    // The Option pointer is kept because its count() later tells a mode that was typed from one
    // that was left out.
    CLI::Option* mode = app.add_option("--mode", options.mode,
                                       "the kind of game (default quick, or custom with the custom settings)")
                            ->transform(CLI::CheckedTransformer(
                                std::map<std::string, SimMode>{{"quick", SimMode::Quick},
                                                               {"custom", SimMode::Custom},
                                                               {"splitscreen", SimMode::SplitScreen}},
                                CLI::ignore_case));
    // Grouped so that one count_all() call shows whether any custom setting was given; a new
    // custom option belongs in this group, or it will not select or require custom mode.
    CLI::Option_group* custom = app.add_option_group("Custom game", "settings of a custom game");
    custom->add_option("--winning-score", options.winningScore, "points that win")
        ->check(CLI::Range(1, MAX_POINTS));
    custom
        ->add_option("--points-to-start", options.pointsToStart, "points a turn needs before the first bank")
        ->check(CLI::Range(0, MAX_POINTS));
    // Limited to 0 and 1 because the fair game compares komi with exactly 1 before it grants the
    // head start.
    custom->add_option("--komi", options.komi, "1: the second player starts with a head start")
        ->check(CLI::IsMember({0, 1}));
    custom->add_option("--first-turn", options.firstTurn, "who throws first")
        ->transform(
            CLI::CheckedTransformer(std::map<std::string, FirstTurn>{{"player", FirstTurn::Player},
                                                                     {"opponent", FirstTurn::Opponent},
                                                                     {"random", FirstTurn::Random}},
                                    CLI::ignore_case));
    const std::map<std::string, AIDifficulty> difficulties{{"basic", AIDifficulty::Basic},
                                                           {"expert", AIDifficulty::Expert}};
    app.add_option("--player", options.player, "the computer that plays the Player side (default basic)")
        ->transform(CLI::CheckedTransformer(difficulties, CLI::ignore_case));
    app.add_option("--opponent", options.opponent,
                   "the computer that plays the Opponent side (default basic)")
        ->transform(CLI::CheckedTransformer(difficulties, CLI::ignore_case));
    app.add_option("--dice", options.dice,
                   "physics: thrown on the simulated table (default); fair: faces from the seeded random "
                   "source, no table, for many thousands of games")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, SimDice>{{"physics", SimDice::Physics}, {"fair", SimDice::Fair}},
            CLI::ignore_case));
    // Overrides --first-turn, since the simulator rewrites the first turn of each game when this
    // is set. Games count from 0 here, so the first game is an even one.
    app.add_flag("--alternate-seats", options.alternateSeats,
                 "even games are thrown first by Player, odd games by Opponent");
    app.add_option("--data-dir", dataFolder, "where the games keep files (default: a temporary folder)")
        ->check(NON_EMPTY);
    // N starts at 1, so the first game, index 0 for --alternate-seats, is written as game-1.sdrec.
    app.add_option("--record", options.recordFolder,
                   "writes each game's record (for sixdice-tool review) to this folder as game-N.sdrec")
        ->check(NON_EMPTY);
    // Nothing below may run before this: the counts and option values are settled only once the
    // command line has been parsed.
    if (const std::optional<int> exit = ParseMainCommandLine(app, argc, argv)) {
        return exit;
    }
    // `--winning-score 3000` alone selects custom mode, the same setting with `--mode quick` is
    // refused, and no mode with no custom setting gives a quick game.
    const bool customGiven = custom->count_all() > 0;
    // Custom settings name a custom game; with another mode they would be silently ignored.
    if (customGiven && mode->count() > 0 && options.mode != SimMode::Custom) {
        std::fprintf(stderr, "sixdice-sim: the custom-game settings need --mode custom\n");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (mode->count() == 0) {
        options.mode = customGiven ? SimMode::Custom : SimMode::Quick;
    }
    // Copied even when empty: an empty folder is what makes RunSimulation create a temporary one
    // and remove it at the end.
    options.dataFolder = dataFolder;
    if (!dataFolder.empty()) {
        // The expert's solved tables are kept there too.
        DataFolder::SetOverride(dataFolder);
    }
    return std::nullopt;
}

}  // namespace
}  // namespace sixdice

int main(int argc, char** argv) {
    using namespace sixdice;
    // Set before parsing and before any game, so a long run logs errors only.
    Log::SetMinimumLevel(LogLevel::Error);
    SimOptions options;
    if (const std::optional<int> exit = ParseArguments(argc, argv, options)) {
        return *exit;
    }
    const SimReport report = RunSimulation(options);
    int finished = 0;
    int playerWins = 0;
    int opponentWins = 0;
    int firstPlayerWins = 0;
    // Turns false for good as soon as one game has no known first thrower, as in a physics game
    // whose first turn is random.
    bool firstPlayersKnown = true;
    MatchCounters totals;
    double simSeconds = 0.0;
    int failedSaves = 0;
    std::string saveFailure;
    for (const SimGame& game : report.games) {
        failedSaves += game.failedSaves;
        // The latest non-empty text wins, so the message at the end quotes one failure while
        // failedSaves counts them all.
        if (!game.saveFailure.empty()) {
            saveFailure = game.saveFailure;
        }
        finished += game.finished ? 1 : 0;
        // Unfinished games add to no side's wins, so with 10 games and 1 timed out the wins sum to
        // 9.
        if (game.finished && game.winner) {
            (*game.winner == PlayerType::Player ? playerWins : opponentWins) += 1;
            firstPlayerWins += game.firstPlayer == game.winner ? 1 : 0;
        }
        firstPlayersKnown = firstPlayersKnown && game.firstPlayer.has_value();
        // The counters of unfinished games are included, so averages per finished game cannot be
        // taken straight from these sums.
        totals.turns += game.counters.turns;
        totals.throws += game.counters.throws;
        totals.busts += game.counters.busts;
        totals.hotDice += game.counters.hotDice;
        totals.refusedCommands += game.counters.refusedCommands;
        simSeconds += game.simSeconds;
    }
    // ordered_json keeps the keys in the order written here. firstPlayerWins becomes null rather
    // than a number that covers only some of the games.
    nlohmann::ordered_json out{{"games", report.games.size()},
                               {"finished", finished},
                               {"wins", {{"Player", playerWins}, {"Opponent", opponentWins}}},

                               {"turns", totals.turns},
                               {"throws", totals.throws},
                               {"busts", totals.busts},
                               {"hotDice", totals.hotDice},
                               {"refusedCommands", totals.refusedCommands},
                               {"firstPlayerWins", firstPlayersKnown ? nlohmann::ordered_json(firstPlayerWins)
                                                                     : nlohmann::ordered_json(nullptr)},
                               {"simSeconds", simSeconds},
                               {"cpuSeconds", report.cpuSeconds},
                               {"failedSaves", failedSaves}};
    // The key appears only when records were asked for: 10 games with 2 unwritten records print 8.
    if (!options.recordFolder.empty()) {
        out["records"] = static_cast<int>(report.games.size()) - report.unwrittenRecords;
    }
    // Printed before the failure checks, so a reader of standard output gets the JSON even when
    // the exit code is 1.
    std::cout << out.dump() << '\n';
    // Failed saves are reported first; when records are missing as well, the exit code is the same
    // 1.
    if (failedSaves > 0) {
        std::cerr << "sixdice-sim: " << saveFailure << " (" << failedSaves << " saves failed)\n";
        return 1;
    }
    // A record asked for and not written is a failed run; the games were still played and printed.
    return report.unwrittenRecords == 0 ? 0 : 1;
}
