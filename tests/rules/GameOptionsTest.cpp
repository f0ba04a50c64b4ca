/*
 * Checks the values behind a match: the head start that goes with a winning score, the fields
 * filled in by the factories, who takes the first turn, and how points and turns move. The tests
 * share no state; they build their own objects and compare fields directly. Chance enters through
 * a Random whose next draws are scripted, which makes the coin toss exact.
 */
#include "rules/GameOptions.h"

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace sixdice {
namespace {

// Neighbouring rows with different results bracket a step: 1250 still gives 0 and 1500 gives 50,
// so the change must lie above 1250 and no higher than 1500. Where exactly it falls between the
// two is not pinned here.
TEST(GameOptionsTest, HeadStartTableComesOutAsPrinted) {
    const std::pair<int, int> table[] = {{1000, 0},   {1250, 0},   {1500, 50},  {2000, 50},
                                         {2500, 50},  {3000, 50},  {3750, 100}, {4000, 100},
                                         {5000, 100}, {6250, 100}, {7500, 150}, {10000, 200}};
    for (const auto& [winning, komi] : table) {
        EXPECT_EQ(GameOptions::GetKomi(winning), komi) << winning;
    }
}

TEST(GameOptionsTest, FactoriesSetEveryField) {
    struct Row {
        GameOptions options;
        GameType type;
        int winning;
        FirstTurn first;
        bool ai;
        int tokens;
    };
    // LAN() reports the same game type as Multiplayer(3). In the columns compared here these two
    // rows differ in the token cost alone, 0 against 3.
    const Row rows[] = {
        {GameOptions::QuickGame(), GameType::Quick, 2000, FirstTurn::Player, true, 0},
        {GameOptions::CustomGame(5000, FirstTurn::Opponent, 500, 1), GameType::Custom, 5000,
         FirstTurn::Opponent, true, 0},
        {GameOptions::Multiplayer(3), GameType::Multiplayer, 2000, FirstTurn::Random, false, 3},
        {GameOptions::LAN(), GameType::Multiplayer, 2000, FirstTurn::Random, false, 0},
        {GameOptions::SplitScreen(), GameType::SplitScreen, 2000, FirstTurn::Random, false, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.options.gameType, row.type);
        EXPECT_EQ(row.options.winningScore, row.winning);
        EXPECT_EQ(row.options.firstTurn, row.first);
        EXPECT_EQ(row.options.againstAI, row.ai);
        EXPECT_EQ(row.options.tokenCost, row.tokens);
        EXPECT_EQ(row.options.rewardRateModifiers.global, 0);
        EXPECT_EQ(row.options.rewardRateModifiers.rarity, 0);
    }
    // Row has no columns for pointsToStart and komi, so they are checked apart: CustomGame passes
    // its last two arguments through, and QuickGame leaves both at 0.
    const GameOptions custom = GameOptions::CustomGame(5000, FirstTurn::Opponent, 500, 1);
    EXPECT_EQ(custom.pointsToStart, 500);
    EXPECT_EQ(custom.komi, 1);
    EXPECT_EQ(GameOptions::QuickGame().pointsToStart, 0);
    EXPECT_EQ(GameOptions::QuickGame().komi, 0);
    EXPECT_STREQ(GameTypeName(GameType::Quick), "Quick");
    EXPECT_STREQ(GameTypeName(GameType::SplitScreen), "SplitScreen");
}

TEST(GameOptionsTest, FirstTurnCoinTossBreaksAtOneHalf) {
    Random random(1);
    GameOptions options = GameOptions::SplitScreen();
    // The draws are used up in this order. 0.49 is below one half and gives Opponent, 0.5 itself
    // already gives Player, and 0.0 and 1.0 cover the two ends of the range.
    random.Script({0.49, 0.5, 0.0, 1.0});
    EXPECT_EQ(options.GetFirstTurnPlayerType(random), PlayerType::Opponent);
    EXPECT_EQ(options.GetFirstTurnPlayerType(random), PlayerType::Player);
    EXPECT_EQ(options.GetFirstTurnPlayerType(random), PlayerType::Opponent);
    EXPECT_EQ(options.GetFirstTurnPlayerType(random), PlayerType::Player);
    options.firstTurn = FirstTurn::Opponent;
    EXPECT_EQ(options.GetFirstTurnPlayerType(random), PlayerType::Opponent);
    options.firstTurn = FirstTurn::Player;
    EXPECT_EQ(options.GetFirstTurnPlayerType(random), PlayerType::Player);
    EXPECT_EQ(random.ScriptedLeft(), 0u);  // fixed first turns draw nothing
}

TEST(PlayerPointsTest, TurnMovesPointsAlong) {
    // 300 points are banked, and 150 and 200 are split between round and selected. Scoring to the
    // round gives 150 + 200 = 350, scoring to the total banks 650, and a bust keeps the 300. The
    // three moves start from separate copies, so their effects do not chain.
    const PlayerPointsStruct start{300, 150, 200};
    EXPECT_EQ(start.Total(), 650);
    PlayerPointsStruct round = start;
    round.ScoreToRound();
    EXPECT_EQ(round.bankedPoints, 300);
    EXPECT_EQ(round.roundPoints, 350);
    EXPECT_EQ(round.selectedPoints, 0);
    PlayerPointsStruct total = start;
    total.ScoreToTotal();
    EXPECT_EQ(total.bankedPoints, 650);
    EXPECT_EQ(total.roundPoints, 0);
    EXPECT_EQ(total.selectedPoints, 0);
    PlayerPointsStruct bust = start;
    bust.Bust();
    EXPECT_EQ(bust.bankedPoints, 300);
    EXPECT_EQ(bust.roundPoints, 0);
    EXPECT_EQ(bust.selectedPoints, 0);
}

TEST(GameStateTest, FreshStateIsZeroAndTurnsToggle) {
    // Default-built options are not those of QuickGame(): the type is the same, but the winning
    // score is 0 instead of 2000 and the AI is off.
    GameStateStruct state;
    EXPECT_EQ(state.currentPlayerTurn, PlayerType::Player);
    EXPECT_EQ(state.gameOptions.winningScore, 0);
    EXPECT_EQ(state.gameOptions.gameType, GameType::Quick);
    EXPECT_FALSE(state.gameOptions.againstAI);
    EXPECT_EQ(state.playerPoints.Total() + state.opponentPoints.Total(), 0);
    state.ToggleCurrentPlayerTurn();
    EXPECT_EQ(state.currentPlayerTurn, PlayerType::Opponent);
    state.ToggleCurrentPlayerTurn();
    EXPECT_EQ(state.currentPlayerTurn, PlayerType::Player);
    state.currentPlayerTurn = static_cast<PlayerType>(7);  // a corrupt value falls back to Player
    state.ToggleCurrentPlayerTurn();
    EXPECT_EQ(state.currentPlayerTurn, PlayerType::Player);
}

}  // namespace
}  // namespace sixdice
