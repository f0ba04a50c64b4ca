#include "app/sim/FairDiceGame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Random.h"
#include "rules/ExpertTables.h"

namespace sixdice {
namespace {

GameOptions FirstTurnTo(FirstTurn firstTurn) {
    return GameOptions::CustomGame(1000, firstTurn, 0, 0);
}

// The expert uses no randomness, so with the same faces a game with the seats swapped is the same game
// with the sides' names swapped.
TEST(FairDiceGameTest, SwappingTheSeatsSwapsTheWinner) {
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        Random first(seed);
        Random second(seed);
        const FairDiceGameResult playerFirst = PlayFairDiceGame(
            FirstTurnTo(FirstTurn::Player), AIDifficulty::Expert, AIDifficulty::Expert, first);
        const FairDiceGameResult opponentFirst = PlayFairDiceGame(
            FirstTurnTo(FirstTurn::Opponent), AIDifficulty::Expert, AIDifficulty::Expert, second);
        ASSERT_TRUE(playerFirst.finished && opponentFirst.finished);
        EXPECT_NE(playerFirst.winner, opponentFirst.winner) << "seed " << seed;
        EXPECT_EQ(playerFirst.finalState.playerPoints.bankedPoints,
                  opponentFirst.finalState.opponentPoints.bankedPoints);
        EXPECT_EQ(playerFirst.counters.throws, opponentFirst.counters.throws);
    }
}

// Two experts from the opening position: the side throwing first wins as often as the table says, and from
// the mirrored seats the same side wins as often as the complement.
TEST(FairDiceGameTest, TheFirstPlayersShareOfWinsIsTheTablesAndTheMirrorGetsTheRest) {
    constexpr int GAMES = 2000;
    const double expected = ExpertTables::For({1000, 0})->WinProbability(0, 0);
    const double tolerance = 4.0 * std::sqrt(expected * (1.0 - expected) / GAMES);
    for (const FirstTurn firstTurn : {FirstTurn::Player, FirstTurn::Opponent}) {
        Random random(firstTurn == FirstTurn::Player ? 101 : 202);
        int playerWins = 0;
        for (int i = 0; i < GAMES; ++i) {
            const FairDiceGameResult game =
                PlayFairDiceGame(FirstTurnTo(firstTurn), AIDifficulty::Expert, AIDifficulty::Expert, random);
            playerWins += game.winner == PlayerType::Player ? 1 : 0;
        }
        const double share = static_cast<double>(playerWins) / GAMES;
        EXPECT_NEAR(share, firstTurn == FirstTurn::Player ? expected : 1.0 - expected, tolerance);
    }
}

}  // namespace
}  // namespace sixdice
