#include "app/sim/Simulation.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FileFixtures.h"

namespace sixdice {
namespace {

// Two hundred whole quick games on seed 7: each ends, and only by banking the winning score.
void ExpectEachGameEndedByBankingTheWinningScore(const SimReport& report) {
    for (size_t i = 0; i < report.games.size(); ++i) {
        const SimGame& game = report.games[i];
        ASSERT_TRUE(game.finished) << "game " << i;
        ASSERT_TRUE(game.winner.has_value()) << "game " << i;
        const int winnerBanked = *game.winner == PlayerType::Player ? game.playerBanked : game.opponentBanked;
        const int loserBanked = *game.winner == PlayerType::Player ? game.opponentBanked : game.playerBanked;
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
    const char* const files[] = {
        "{}",
        R"({"playDiceIds":[],"diceCollection":[{"dieId":"classic","quantity":-1},{"dieId":"ocean","quantity":2}]})",
        R"({"playDiceIds":5})",
        R"({"playDiceIds":["ocean"],"diceCollection":[{"dieId":"classic","quantity":-1},{"dieId":"ocean","quantity":1}]})",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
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
        for (size_t i = 0; i < first.games.size(); ++i) {
            EXPECT_EQ(first.games[i].playerBanked, second.games[i].playerBanked);
            EXPECT_EQ(first.games[i].opponentBanked, second.games[i].opponentBanked);
            EXPECT_EQ(first.games[i].counters.throws, second.games[i].counters.throws);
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
        EXPECT_EQ(game.firstPlayer, i % 2 == 0 ? PlayerType::Player : PlayerType::Opponent);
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
    const SimReport again = RunSimulation(options);
    for (size_t i = 0; i < report.games.size(); ++i) {
        const SimGame& game = report.games[i];
        ASSERT_TRUE(game.finished && game.winner) << "game " << i;
        const int winnerBanked = *game.winner == PlayerType::Player ? game.playerBanked : game.opponentBanked;
        const int loserBanked = *game.winner == PlayerType::Player ? game.opponentBanked : game.playerBanked;
        EXPECT_GE(winnerBanked, 1500);
        EXPECT_LT(loserBanked, 1500);
        EXPECT_EQ(game.playerBanked % 50, 0);
        EXPECT_EQ(game.counters.refusedCommands, 0) << "neither computer asks for a pass the rules refuse";
        EXPECT_EQ(game.playerBanked, again.games[i].playerBanked);
        EXPECT_EQ(game.counters.throws, again.games[i].counters.throws);
    }
}

}  // namespace
}  // namespace sixdice
