/*
 * Runs whole games through RunSimulation with fixed seeds and checks the reports: who won and with
 * how many points, whether a seed replays, and whether the written records lead to the same
 * result. A test fills in SimOptions, runs it once or twice and walks through the games of the
 * SimReport. The shared helper holds the rules for a properly ended game. Tests that need files on
 * disk use a temporary folder, filled before the run starts.
 */
#include "app/sim/Simulation.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "rules/GameRecord.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

// Two hundred whole quick games on seed 7: each ends, and only by banking the winning score.
void ExpectEachGameEndedByBankingTheWinningScore(const SimReport& report) {
    // An empty report would pass this loop untouched, so callers check the number of games first.
    // A failed ASSERT leaves this helper only, not the test that called it.
    for (size_t i = 0; i < report.games.size(); ++i) {
        const SimGame& game = report.games[i];
        ASSERT_TRUE(game.finished) << "game " << i;
        ASSERT_TRUE(game.winner.has_value()) << "game " << i;
        // The winner is read only after the check above has shown that there is one. The report
        // stores points by side, so they are sorted into winner and loser here.
        const int winnerBanked = *game.winner == PlayerType::Player ? game.playerBanked : game.opponentBanked;
        const int loserBanked = *game.winner == PlayerType::Player ? game.opponentBanked : game.playerBanked;
        // At least, not exactly: the last bank may overshoot, as 1950 plus 200 would in a game to
        // 2000. The loser must be below, because the first side to get there ends the game.
        EXPECT_GE(winnerBanked, game.winningScore) << "game " << i;
        EXPECT_LT(loserBanked, game.winningScore) << "game " << i;
        EXPECT_EQ(game.counters.refusedCommands, 0) << "the bot only does what a person may, game " << i;
        EXPECT_GT(game.counters.throws, 0);
    }
}

TEST(SimulationTest, EveryGameEndsWithTheWinnerHavingBankedTheWinningScore) {
    SimOptions options;
    options.games = 200;
    options.seed = 7;
    const SimReport report = RunSimulation(options);
    ASSERT_EQ(report.games.size(), 200u);
    ExpectEachGameEndedByBankingTheWinningScore(report);
}

// The same for one game of every mode: quick enough for the sanitizer build.
TEST(SimulationTest, AWholeGameOfEveryModeEndsWithTheWinnerHavingBankedTheWinningScore) {
    // The trace adds the mode's number to any failure, as the helper's messages name only the
    // game.
    for (SimMode mode : {SimMode::Quick, SimMode::Custom, SimMode::SplitScreen}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SimOptions options;
        options.games = 1;
        options.seed = 11;
        options.mode = mode;
        const SimReport report = RunSimulation(options);
        ASSERT_EQ(report.games.size(), 1u);
        ExpectEachGameEndedByBankingTheWinningScore(report);
    }
}

// A stored play set of fewer than six dice (absent, hand-edited, or a field repaired away) is played
// with the default die in the missing slots; the game starts and ends rather than waiting for six.
TEST(SimulationTest, AStoredPlaySetOfFewerThanSixDiceStillPlays) {
    // In order: no fields at all, an empty play set, a play set of the wrong type, and a play set
    // with a single die.
    const char* const files[] = {
        "{}",
        R"({"playDiceIds":[],"diceCollection":[{"dieId":"classic","quantity":-1},{"dieId":"ocean","quantity":2}]})",
        R"({"playDiceIds":5})",
        R"({"playDiceIds":["ocean"],"diceCollection":[{"dieId":"classic","quantity":-1},{"dieId":"ocean","quantity":1}]})",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A new folder for each case, so nothing that one run may store there can reach the next.
        // The file has to be in place before RunSimulation starts.
        testing::TempFolder folder("short-play-set");
        testing::WriteText(folder.Path() / "PlayerData.json", file);
        SimOptions options;
        options.games = 1;
        options.seed = 11;
        options.dataFolder = folder.Path();
        options.maxGameSeconds = 900.0;
        const SimReport report = RunSimulation(options);
        ASSERT_EQ(report.games.size(), 1u);
        ExpectEachGameEndedByBankingTheWinningScore(report);
    }
}

TEST(SimulationTest, TheSameSeedReplaysTheSameGames) {
    for (SimMode mode : {SimMode::Quick, SimMode::SplitScreen}) {
        SimOptions options;
        options.games = 2;
        options.seed = 31;
        options.mode = mode;
        const SimReport first = RunSimulation(options);
        const SimReport second = RunSimulation(options);
        // The reports are compared game by game, so the second game must replay as well, not just
        // the first one after seeding.
        for (size_t i = 0; i < first.games.size(); ++i) {
            EXPECT_EQ(first.games[i].playerBanked, second.games[i].playerBanked);
            EXPECT_EQ(first.games[i].opponentBanked, second.games[i].opponentBanked);
            EXPECT_EQ(first.games[i].counters.throws, second.games[i].counters.throws);
            // Equal simulated time is a finer check than equal scores: a run could reach the same
            // points by a different course on the table.
            EXPECT_DOUBLE_EQ(first.games[i].simSeconds, second.games[i].simSeconds);
        }
    }
}

TEST(SimulationTest, CustomGamesKeepTheirRulesAndHeadStart) {
    SimOptions options;
    options.games = 2;
    options.seed = 3;
    options.mode = SimMode::Custom;
    options.winningScore = 3750;
    options.pointsToStart = 500;
    options.komi = 1;
    options.firstTurn = FirstTurn::Player;
    const SimReport report = RunSimulation(options);
    for (const SimGame& game : report.games) {
        // Ends the test at an unfinished game, whose points would say nothing about the rules.
        ASSERT_TRUE(game.finished);
        EXPECT_EQ(game.winningScore, 3750);
        // The side throwing second starts with 100 banked; banks then come in steps of 50.
        EXPECT_EQ(game.opponentBanked % 50, 0);
    }
}

// On the table the expert plays the game's Opponent side through the same dice player as the basic one.
TEST(SimulationTest, TheExpertOpponentPlaysWholeGamesOnTheTable) {
    SimOptions options;
    options.games = 2;
    options.seed = 11;
    options.mode = SimMode::Custom;
    options.winningScore = 1000;
    options.opponent = AIDifficulty::Expert;
    options.alternateSeats = true;
    const SimReport report = RunSimulation(options);
    for (size_t i = 0; i < report.games.size(); ++i) {
        const SimGame& game = report.games[i];
        ASSERT_TRUE(game.finished) << "game " << i;
        EXPECT_EQ(game.counters.refusedCommands, 0);
        // Seats alternate from the first game on: game 0 is opened by Player, game 1 by Opponent.
        EXPECT_EQ(game.firstPlayer, i % 2 == 0 ? PlayerType::Player : PlayerType::Opponent);
        // Either side may win, so the higher total is the one that has to reach the winning score.
        EXPECT_GE(std::max(game.playerBanked, game.opponentBanked), 1000);
    }
}

TEST(SimulationTest, FairDiceGamesFollowTheRulesAndReplay) {
    SimOptions options;
    options.games = 300;
    options.seed = 5;
    options.dice = SimDice::Fair;
    options.mode = SimMode::Custom;
    options.winningScore = 1500;
    options.pointsToStart = 350;
    options.komi = 1;
    options.player = AIDifficulty::Expert;
    options.alternateSeats = true;
    const SimReport report = RunSimulation(options);
    // The same options, seed included, are run a second time so that the loop can compare the two
    // reports.
    const SimReport again = RunSimulation(options);
    for (size_t i = 0; i < report.games.size(); ++i) {
        const SimGame& game = report.games[i];
        // Both conditions are needed before `*game.winner` is read below.
        ASSERT_TRUE(game.finished && game.winner) << "game " << i;
        const int winnerBanked = *game.winner == PlayerType::Player ? game.playerBanked : game.opponentBanked;
        const int loserBanked = *game.winner == PlayerType::Player ? game.opponentBanked : game.playerBanked;
        EXPECT_GE(winnerBanked, 1500);
        EXPECT_LT(loserBanked, 1500);
        // A head start of 100 does not disturb this, being a multiple of 50 itself: 100 and a bank
        // of 350 make 450.
        EXPECT_EQ(game.playerBanked % 50, 0);
        EXPECT_EQ(game.counters.refusedCommands, 0) << "neither computer asks for a pass the rules refuse";
        EXPECT_EQ(game.playerBanked, again.games[i].playerBanked);
        EXPECT_EQ(game.counters.throws, again.games[i].counters.throws);
    }
}

// Each game's record lands in the record folder and replays by the rules to the game the simulator saw:
// the same throws, turns and final points, on the table and with fair dice, without changing the games.
TEST(SimulationTest, RecordsEveryGameItPlaysAsAFileThatReplays) {
    testing::TempFolder folder("sim-records");
    for (const SimDice dice : {SimDice::Physics, SimDice::Fair}) {
        SCOPED_TRACE(static_cast<int>(dice));
        SimOptions options;
        options.games = 2;
        options.seed = 21;
        options.dice = dice;
        options.mode = SimMode::Custom;
        options.winningScore = 1500;
        options.komi = 1;
        options.opponent = AIDifficulty::Expert;
        // This run comes before recordFolder is set and serves as the measure: recording must not
        // alter the number of throws.
        const SimReport plain = RunSimulation(options);
        // Each kind of dice gets a folder of its own, since the file names start again at game-1
        // in both rounds.
        options.recordFolder = folder.Path() / (dice == SimDice::Fair ? "fair" : "physics");
        const SimReport recorded = RunSimulation(options);
        EXPECT_EQ(recorded.unwrittenRecords, 0);
        for (int i = 0; i < options.games; ++i) {
            const SimGame& game = recorded.games[static_cast<std::size_t>(i)];
            EXPECT_EQ(game.counters.throws, plain.games[static_cast<std::size_t>(i)].counters.throws)
                << "recording changes nothing";
            // Files are numbered from 1 and the report from 0, so games[0] belongs to
            // game-1.sdrec.
            const std::optional<std::string> text = FileSystem::Disk().ReadFile(
                options.recordFolder / ("game-" + std::to_string(i + 1) + ".sdrec"));
            ASSERT_TRUE(text.has_value()) << i;
            const std::optional<GameRecord> record = GameRecord::FromText(*text);
            ASSERT_TRUE(record.has_value()) << *text;
            // Each game has a seed of its own, counted up from the run's: 21 for the first and 22
            // for the second.
            EXPECT_EQ(record->seed, options.seed + static_cast<std::uint64_t>(i));
            EXPECT_EQ(static_cast<int>(record->turns.size()), game.counters.turns);
            int throws = 0;
            // Starts from the recorded head start, so a side that never banks still compares
            // correctly.
            int banked[2] = {record->StartBanked(PlayerType::Player),
                             record->StartBanked(PlayerType::Opponent)};
            RecordReplay replay;
            replay.onThrow = [&](const ReplayedThrow& step) {
                ++throws;
                const RecordedThrow& thrown = *step.thrown;
                if (thrown.bank) {
                    // The total is set, not added to, because step.banked already holds the
                    // earlier banks: 400 banked, 250 from the turn's earlier throws and 100 kept
                    // now make 750. A turn that ends without a bank leaves the total alone.
                    banked[step.side == PlayerType::Opponent ? 1 : 0] =
                        step.banked + step.turnPoints + thrown.KeepPoints();
                }
            };
            // An empty result means the replay found nothing to object to. It must run before the
            // comparisons below, since its callback fills in `throws` and `banked`.
            EXPECT_FALSE(replay.Run(*record).has_value());
            EXPECT_EQ(throws, game.counters.throws);
            EXPECT_EQ(banked[0], game.playerBanked);
            EXPECT_EQ(banked[1], game.opponentBanked);
        }
    }
}

TEST(SimulationTest, ARecordFolderThatCannotBeMadeIsCounted) {
    testing::TempFolder folder("sim-records");
    // An ordinary file takes the place of a parent folder, so "records" cannot be created beneath
    // it, whatever rights the user running the test has.
    ASSERT_TRUE(FileSystem::Disk().WriteFileDurable(folder.Path() / "file", "x"));
    SimOptions options;
    options.games = 2;
    options.seed = 3;
    options.dice = SimDice::Fair;
    options.recordFolder = folder.Path() / "file" / "records";
    // The capture has to exist before the run to see its messages.
    LogCapture log;
    // Both games count, so one failure does not stop the run or hide the next.
    EXPECT_EQ(RunSimulation(options).unwrittenRecords, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot write the game record"));
}

}  // namespace
}  // namespace sixdice
