/*
 * Pins how a throw is split into score sets and what the sets and the whole throw are worth. A
 * table of worked throws covers values and totals, further tests fix which die lands in which set,
 * and a pass over all throws of six dice checks rules that hold whatever the faces are. The dice
 * are entities whose face sits in a PlainDie component, so sets are compared by face, by index or
 * by pointer as the test needs. The last test covers DiceSet, a plain list of indexes and values.
 */
#include "rules/ScoreSetResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DiceFixture.h"
#include "rules/DiceSet.h"

namespace sixdice {
namespace {

// The faces stand in the order in which the set lists its dice. A run is ascending even if the
// throw was not: 6 4 2 1 3 5 is expected as 1 2 3 4 5 6.
struct ExpectedSet {
    std::vector<int> values;
    int score;
};

// The order of the sets counts too. potential is the sum of the set scores; allSelected equals it
// when the sets use up all dice and is 0 as soon as one die is left over. For 1 5 3 3 3 2 that is
// 100 + 50 + 300 = 450, but the 2 belongs to no set, so allSelected is 0.
struct ScoringCase {
    std::vector<int> dice;
    std::vector<ExpectedSet> sets;
    int potential;
    int allSelected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScoringCase. Without it a failing case would be shown as raw bytes instead of its dice.
void PrintTo(const ScoringCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.dice);
}

class ScoringTable : public ::testing::TestWithParam<ScoringCase> {};

TEST_P(ScoringTable, SplitsTheDiceIntoScoreSets) {
    const ScoringCase& c = GetParam();
    testing::DiceFixture fixture;
    const std::vector<Entity*> dice = fixture.Dice(c.dice);
    const ScoreSetResult result(dice);
    // A wrong count must end the test here, because the loop below indexes both lists by the same
    // i.
    ASSERT_EQ(result.scoreSets.size(), c.sets.size());
    for (size_t i = 0; i < c.sets.size(); ++i) {
        EXPECT_EQ(testing::DiceFixture::Values(result.scoreSets[i].dice), c.sets[i].values) << "set " << i;
        EXPECT_EQ(result.scoreSets[i].score, c.sets[i].score) << "set " << i;
    }
    EXPECT_EQ(result.potentialScore, c.potential);
    EXPECT_EQ(result.allSelectedScore, c.allSelected);
    // Compares pointers in order: the result keeps the dice it was given, in throw order,
    // including those that score nothing.
    EXPECT_EQ(result.diceObjects, dice);
    EXPECT_TRUE(result.enableRunScoring);
}

// Three equal dice give 100 times their face, ones 1000, and the score doubles with each die
// beyond the third: four twos are 200 x 2 = 400, six sixes 600 x 8 = 4800. Runs of 1 to 5, 2 to 6
// and 1 to 6 give 500, 750 and 1500. A run is taken first and the remaining dice are scored on
// their own, so 1 2 3 4 5 5 is 500 + 50 = 550, while the second 6 of 2 3 4 5 6 6 stays unused.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, ScoringTable,
    ::testing::Values(
        ScoringCase{{1, 5, 3, 3, 3, 2}, {{{1}, 100}, {{5}, 50}, {{3, 3, 3}, 300}}, 450, 0},
        ScoringCase{{5, 5, 1, 1, 1, 1}, {{{5}, 50}, {{5}, 50}, {{1, 1, 1, 1}, 2000}}, 2100, 2100},
        ScoringCase{{5, 1, 2, 3, 4}, {{{1, 2, 3, 4, 5}, 500}}, 500, 500},
        ScoringCase{{1, 2, 3, 4, 5, 1}, {{{1, 2, 3, 4, 5}, 500}, {{1}, 100}}, 600, 600},
        ScoringCase{{2, 3, 4, 5, 6, 6}, {{{2, 3, 4, 5, 6}, 750}}, 750, 0},
        ScoringCase{{6, 4, 2, 1, 3, 5}, {{{1, 2, 3, 4, 5, 6}, 1500}}, 1500, 1500},
        ScoringCase{{2, 2, 3, 3, 4, 4}, {}, 0, 0}, ScoringCase{{1, 2, 3, 4}, {{{1}, 100}}, 100, 0},
        ScoringCase{{4, 4, 6}, {}, 0, 0}, ScoringCase{{}, {}, 0, 0}, ScoringCase{{2}, {}, 0, 0},
        ScoringCase{{1, 1}, {{{1}, 100}, {{1}, 100}}, 200, 200},
        ScoringCase{{5, 5}, {{{5}, 50}, {{5}, 50}}, 100, 100},
        ScoringCase{{2, 2, 2, 2}, {{{2, 2, 2, 2}, 400}}, 400, 400},
        ScoringCase{{1, 1, 1, 1, 1, 1}, {{{1, 1, 1, 1, 1, 1}, 8000}}, 8000, 8000},
        ScoringCase{{6, 6, 6, 6, 6, 6}, {{{6, 6, 6, 6, 6, 6}, 4800}}, 4800, 4800},
        ScoringCase{{1, 2, 3, 4, 5}, {{{1, 2, 3, 4, 5}, 500}}, 500, 500},
        ScoringCase{{1, 2, 3, 4, 5, 5}, {{{1, 2, 3, 4, 5}, 500}, {{5}, 50}}, 550, 550},
        ScoringCase{{2, 3, 4, 5, 6, 2}, {{{2, 3, 4, 5, 6}, 750}}, 750, 0},
        ScoringCase{{1, 2, 3, 4, 6, 6}, {{{1}, 100}}, 100, 0}, ScoringCase{{2, 3, 4, 5}, {{{5}, 50}}, 50, 0},
        ScoringCase{{3, 3, 3, 4, 4, 4}, {{{3, 3, 3}, 300}, {{4, 4, 4}, 400}}, 700, 700},
        ScoringCase{{5, 5, 5, 5, 5}, {{{5, 5, 5, 5, 5}, 2000}}, 2000, 2000},
        ScoringCase{{6, 1, 6, 5, 6}, {{{6, 6, 6}, 600}, {{1}, 100}, {{5}, 50}}, 750, 750}));

TEST(ScoreSetResultTest, RunTakesTheFirstDieOfEachValue) {
    testing::DiceFixture fixture;
    const std::vector<Entity*> dice = fixture.Dice({1, 5, 2, 3, 4, 5});
    const ScoreSetResult result(dice);
    ASSERT_EQ(result.scoreSets.size(), 2u);
    // Run in ascending value order with the first 5 (position 1); the last 5 is the leftover.
    EXPECT_EQ(testing::DiceFixture::Indexes(result.scoreSets[0].dice), (std::vector<int>{0, 2, 3, 4, 1}));
    EXPECT_EQ(testing::DiceFixture::Indexes(result.scoreSets[1].dice), (std::vector<int>{5}));
}

TEST(ScoreSetResultTest, GroupsFollowTheFirstOccurrenceOfTheirValue) {
    testing::DiceFixture fixture;
    // The 3 is first seen at position 0, the 1 at position 1 and the 5 at position 3, which gives
    // the order of the sets. The threes form one group although other dice lie between them.
    const ScoreSetResult result(fixture.Dice({3, 1, 3, 5, 3}));
    ASSERT_EQ(result.scoreSets.size(), 3u);
    EXPECT_EQ(testing::DiceFixture::Indexes(result.scoreSets[0].dice), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(testing::DiceFixture::Indexes(result.scoreSets[1].dice), (std::vector<int>{1}));
    EXPECT_EQ(testing::DiceFixture::Indexes(result.scoreSets[2].dice), (std::vector<int>{3}));
}

TEST(ScoreSetResultTest, WithoutRunScoringARunIsScoredAsSingles) {
    testing::DiceFixture fixture;
    // With runs switched off, the 1 and the 5 score 100 and 50 and the 2, 3 and 4 drop out, so the
    // throw is worth 150 instead of 500.
    const std::vector<ScoreSet> sets =
        ScoreSetResult::GenerateScoreSets(fixture.Dice({1, 2, 3, 4, 5}), false);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].score, 100);
    EXPECT_EQ(sets[1].score, 50);
}

// The second argument is the number of doublings, which for a group is its dice beyond the third.
// Six dice allow at most three of them: 600 x 2 x 2 x 2 = 4800.
TEST(ScoreSetResultTest, DoublerIsExactForTheFactorsInUse) {
    EXPECT_EQ(ScoreSetResult::Doubler(1000, 0), 1000);
    EXPECT_EQ(ScoreSetResult::Doubler(500, 1), 1000);
    EXPECT_EQ(ScoreSetResult::Doubler(300, 2), 1200);
    EXPECT_EQ(ScoreSetResult::Doubler(600, 3), 4800);
}

// Every throw of six dice keeps the engine's invariants.
TEST(ScoreSetResultTest, AllSixDiceThrowsKeepTheInvariants) {
    testing::DiceFixture fixture;
    // These faces are placeholders. The same six entities are reused and get new faces for each
    // throw.
    const std::vector<Entity*> dice = fixture.Dice({1, 1, 1, 1, 1, 1});
    int busts = 0;
    // 46656 is 6 to the power of 6. The code is read as six base-6 digits, lowest first, plus one:
    // code 7 gives 7 % 6 + 1 = 2, then 1 + 1 = 2, then ones, so the throw is 2 2 1 1 1 1.
    for (int code = 0; code < 46656; ++code) {
        int rest = code;
        for (Entity* die : dice) {
            die->GetComponent<PlainDie>()->dieValue = rest % 6 + 1;
            rest /= 6;
        }
        const ScoreSetResult result(dice);
        std::set<const Entity*> seen;
        size_t inSets = 0;
        int sum = 0;
        for (const ScoreSet& set : result.scoreSets) {
            // The checks in this loop are ASSERTs so that a broken rule stops at the first bad
            // throw instead of reporting thousands.
            ASSERT_GT(set.score, 0);
            ASSERT_FALSE(set.dice.empty());
            for (const Entity* die : set.dice) {
                ASSERT_TRUE(seen.insert(die).second) << "a die in two score sets, throw " << code;
            }
            inSets += set.dice.size();
            sum += set.score;
        }
        ASSERT_EQ(result.potentialScore, sum);
        ASSERT_EQ(result.potentialScore == 0, result.scoreSets.empty());
        // The sets were just shown to share no die, so a size total of six means that each die is
        // used exactly once.
        ASSERT_EQ(result.allSelectedScore, inSets == dice.size() ? result.potentialScore : 0) << code;
        busts += result.potentialScore == 0 ? 1 : 0;
    }
    // Nothing scores only when every die is a 2, 3, 4 or 6 and no value shows thrice:
    // three pairs (4 value choices x 90 orders) or two pairs and two singles (6 x 180).
    EXPECT_EQ(busts, 4 * 90 + 6 * 180);
}

TEST(DiceSetTest, BuildsAndPrintsItsDice) {
    // Built from values, an entry takes its position as index. ToString puts a space after every
    // value, the last one too, and gives an empty string for an empty set.
    const DiceSet fromValues(std::vector<int>{1, 5, 3});
    EXPECT_EQ(fromValues.ToString(), "1 5 3 ");
    EXPECT_EQ(fromValues.ToList(), (std::vector<int>{1, 5, 3}));
    EXPECT_EQ(fromValues.dice[2].index, 2);
    const DiceSet all = DiceSet::All();
    ASSERT_EQ(all.dice.size(), 6u);
    EXPECT_EQ(all.dice[5].index, 5);
    EXPECT_EQ(all.dice[5].value, 0);
    EXPECT_EQ(DiceSet::Single(4).dice.at(0).index, 4);
    EXPECT_EQ(DiceSet().ToString(), "");

    testing::DiceFixture fixture;
    std::vector<Entity*> dice = fixture.Dice({6, 6});
    // Built from entities, an entry takes indexInGroup and not its position, hence 3 and not 0 for
    // the first die. The face is not carried over: the value stays 0 although the die shows a 6.
    dice[0]->GetComponent<PlainDie>()->indexInGroup = 3;
    const DiceSet fromDice(dice);
    EXPECT_EQ(fromDice.dice[0].index, 3);
    EXPECT_EQ(fromDice.dice[0].value, 0);
}

}  // namespace
}  // namespace sixdice
