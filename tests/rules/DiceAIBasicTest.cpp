/*
 * Checks how the basic computer player picks dice and decides between rolling and banking. Each
 * table case turns face values into dice, scores them and passes the result to Act, together with
 * a random source whose goal draws are scripted, which makes the decision repeatable. The
 * remaining tests pin down the parts behind such a decision: the weight of a set, the number of
 * dice needed to roll again, and the check for a win.
 */
#include "rules/DiceAIBasic.h"

#include <gtest/gtest.h>
#include <limits>

#include <vector>

#include "DiceFixture.h"
#include "platform/core/Random.h"

namespace sixdice {
namespace {

struct DecisionCase {
    const char* name;
    std::vector<int> thrown;
    int pointsToStart;
    int winningScore;
    int banked;
    // Points gathered in this turn before the throw; the points of the dice now selected come on
    // top.
    int turn;
    std::vector<double> goalDraws;  // scripted goal indexes: 0 picks 300, 1 picks 350
    AIActionType action;
    std::vector<int> selected;  // input positions, in selection order
};

// GoogleTest finds this function through the argument's namespace and prints the case name in
// failures instead of the raw object.
void PrintTo(const DecisionCase& c, std::ostream* os) {
    *os << c.name;
}

class DecisionTable : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTable, ChoosesDiceAndAction) {
    const DecisionCase& c = GetParam();
    testing::DiceFixture fixture;
    const ScoreSetResult result(fixture.Dice(c.thrown));
    Random random(5);
    for (double draw : c.goalDraws) {
        // Draws are queued before Act runs and are used up in order.
        random.Script(draw);
    }
    const AIAction action =
        DiceAIBasic::Act(c.pointsToStart, c.winningScore, result, c.banked, c.turn, random);
    EXPECT_EQ(action.actionType, c.action);
    EXPECT_EQ(testing::DiceFixture::Indexes(action.diceToSelect), c.selected);
    // A leftover draw means Act chose fewer goals than the case expects, even if the dice and
    // action happen to match.
    EXPECT_EQ(random.ScriptedLeft(), 0u) << "every scripted goal draw is used";
}

// The same run of six rolls from 0 banked, as it cannot reach 2000, but banks from 600, where it
// can. Otherwise the cases script one goal draw for each set kept. Take 1, 5, 3, 4 at 200 in the
// turn: keeping the 1 makes 300 and leaves three dice. Goal 300 is reached, so four dice would be
// needed; the player stops and adds the 5. Goal 350 is missed, so three dice are enough and it
// rolls, keeping just the 1.
INSTANTIATE_TEST_SUITE_P(
    Decisions, DecisionTable,
    ::testing::Values(
        DecisionCase{"HotDiceThatCannotWinRollsAllSix",
                     {1, 2, 3, 4, 5, 6},
                     0,
                     2000,
                     0,
                     0,
                     {},
                     AIActionType::Roll,
                     {0, 1, 2, 3, 4, 5}},
        DecisionCase{"WinWithinReachTakesTheRunAndBanks",
                     {1, 2, 3, 4, 5, 6},
                     0,
                     2000,
                     600,
                     0,
                     {},
                     AIActionType::Pass,
                     {0, 1, 2, 3, 4, 5}},
        DecisionCase{"KeepsOnlyTheBestSetWhileManyDiceRemain",
                     {1, 5, 3, 3, 2, 6},
                     0,
                     2000,
                     0,
                     0,
                     {0},
                     AIActionType::Roll,
                     {0}},
        DecisionCase{"TooFewDiceLeftBanks", {5, 2, 3}, 0, 2000, 0, 250, {0}, AIActionType::Pass, {0}},
        DecisionCase{"TooFewDiceLeftBelowTheStartThresholdRolls",
                     {5, 2, 3},
                     500,
                     2000,
                     0,
                     250,
                     {1},
                     AIActionType::Roll,
                     {0}},
        DecisionCase{
            "FiveRanksAboveThreeTwos", {2, 2, 2, 5, 3, 4}, 0, 2000, 0, 0, {0}, AIActionType::Roll, {3}},
        DecisionCase{"TiesKeepScoreSetOrder", {1, 1, 3}, 0, 2000, 0, 0, {0, 0}, AIActionType::Pass, {0, 1}},
        DecisionCase{
            "PairOfOnesLeavesFourAndRolls", {1, 1, 3, 4, 6, 2}, 0, 2000, 0, 0, {0}, AIActionType::Roll, {0}},
        // At 300 in the turn the drawn goal decides whether three remaining dice are enough.
        DecisionCase{"LowGoalReachedStopsRollingWithThreeLeft",
                     {1, 5, 3, 4},
                     0,
                     10000,
                     0,
                     200,
                     {0, 0},
                     AIActionType::Pass,
                     {0, 1}},
        DecisionCase{"HighGoalMissedKeepsRollingWithThreeLeft",
                     {1, 5, 3, 4},
                     0,
                     10000,
                     0,
                     200,
                     {1},
                     AIActionType::Roll,
                     {0}}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

TEST(DiceAIBasicTest, WeightsOfTheUsualSets) {
    // The weights fit points per die, rounded down, plus the number of dice: three ones at 1000
    // points give 333 + 3 = 336. Three twos are the exception, at 49 where that sum would give 69.
    // This puts them below a single five at 51, which the table case with three twos and a five
    // relies on.
    const std::pair<std::vector<int>, int> weights[] = {{{1}, 101},
                                                        {{5}, 51},
                                                        {{1, 1, 1}, 336},
                                                        {{2, 2, 2}, 49},
                                                        {{3, 3, 3}, 103},
                                                        {{4, 4, 4}, 136},
                                                        {{5, 5, 5}, 169},
                                                        {{6, 6, 6}, 203},
                                                        {{1, 1, 1, 1}, 504},
                                                        {{2, 2, 2, 2}, 104},
                                                        {{1, 2, 3, 4, 5}, 105},
                                                        {{2, 3, 4, 5, 6}, 155},
                                                        {{1, 2, 3, 4, 5, 6}, 256}};
    testing::DiceFixture fixture;
    for (const auto& [dice, weight] : weights) {
        EXPECT_EQ(DiceAIBasic::CalcWeightedScore(fixture.Dice(dice)), weight)
            << ::testing::PrintToString(dice);
    }
    // An empty selection has no dice to average over, so its weight is fixed at 0.
    EXPECT_EQ(DiceAIBasic::CalcWeightedScore({}), 0);
}

TEST(DiceAIBasicTest, RerollToleranceFollowsTheDrawnGoal) {
    Random random(1);
    // One draw for each of the five calls below, goal 300 for 0 and 350 for 1. The call with 299
    // uses up a draw too, although both goals give 3 there. Reaching the goal exactly counts, so
    // 350 against 350 gives 4 while 349 gives 3.
    random.Script({0, 1, 0, 1, 1});
    EXPECT_EQ(DiceAIBasic::RerollTolerance(299, random), 3);
    EXPECT_EQ(DiceAIBasic::RerollTolerance(300, random), 3);  // goal 350
    EXPECT_EQ(DiceAIBasic::RerollTolerance(300, random), 4);  // goal 300
    EXPECT_EQ(DiceAIBasic::RerollTolerance(349, random), 3);
    EXPECT_EQ(DiceAIBasic::RerollTolerance(350, random), 4);
    int four = 0;
    for (int i = 0; i < 1000; ++i) {
        // 320 lies between the two goals, so the answer is 4 only when 300 is drawn. An even
        // choice gives about 500 in 1000, and the fixed seed makes the count repeatable.
        four += DiceAIBasic::RerollTolerance(320, random) == 4 ? 1 : 0;
    }
    EXPECT_GT(four, 400);  // both goals are drawn
    EXPECT_LT(four, 600);
}

TEST(DiceAIBasicTest, CouldWinIncludesTheWinningScore) {
    EXPECT_TRUE(DiceAIBasic::CouldWin(1500, 500, 2000));
    EXPECT_FALSE(DiceAIBasic::CouldWin(1500, 450, 2000));
    constexpr int MAX = std::numeric_limits<int>::max();
    // These sums leave the range of int. Wrapped, MAX + MAX would be -2 and miss the win, while
    // the minimum plus -1 would become the maximum and count as one.
    EXPECT_TRUE(DiceAIBasic::CouldWin(MAX, MAX, 2000));
    EXPECT_TRUE(DiceAIBasic::CouldWin(MAX - 5, 10, MAX));
    EXPECT_FALSE(DiceAIBasic::CouldWin(std::numeric_limits<int>::min(), -1, 0));
}

}  // namespace
}  // namespace sixdice
