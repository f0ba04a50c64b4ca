/*
 * Compares Coach with the solved ExpertTable and the DiceAIExpert built on it, which serve as the
 * reference for every expected number. Each test gives one table to the coach and to its
 * reference, so that a difference comes from the coach's own handling of faces, masks and
 * positions. The tests cover the chances shown through a turn, the hint on random throws, and the
 * price of a decision compared with the expert's. Kept dice are passed as bit masks in which bit i
 * stands for the i-th face of the throw.
 */
#include "rules/Coach.h"

#include <gtest/gtest.h>

#include <random>

#include "rules/DiceAIExpert.h"
#include "rules/DiceFixture.h"
#include "rules/ExpertTables.h"
#include "rules/ScoreSetResult.h"

namespace sixdice {
namespace {

// Each pair of settings is solved once per process and shared by the tests. The returned reference
// stays valid when further tables are added, because inserting into a std::map does not move its
// elements.
const std::shared_ptr<const ExpertTable>& Table(int winningScore, int pointsToStart) {
    static std::map<std::pair<int, int>, std::shared_ptr<const ExpertTable>> tables;
    auto& table = tables[{winningScore, pointsToStart}];
    if (!table) {
        table = std::make_shared<const ExpertTable>(ExpertTable::Solve({winningScore, pointsToStart}));
    }
    return table;
}

// The generator is taken by reference, so each call continues the sequence instead of repeating
// the same throw.
std::vector<int> RandomFaces(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> face(1, 6);
    std::vector<int> faces;
    for (int i = 0; i < count; ++i) {
        faces.push_back(face(random));
    }
    return faces;
}

// Compares the dice themselves and not their faces, so two dice showing 5 keep separate bits. The
// order of kept does not matter: keeping the third and first of three dice gives 0b101.
unsigned MaskOf(const std::vector<Entity*>& thrown, const std::vector<Entity*>& kept) {
    unsigned mask = 0;
    for (std::size_t i = 0; i < thrown.size(); ++i) {
        if (std::find(kept.begin(), kept.end(), thrown[i]) != kept.end()) {
            mask |= 1U << i;
        }
    }
    return mask;
}

// The meter shows the table's own values: at a turn's start, after a throw (the best play's), after a
// selection (banking or throwing on after it, whichever is better) and after a bust (the other side's
// turn).
TEST(CoachTest, TheMeterShowsTheTablesValueOfEachPosition) {
    const auto& table = Table(2000, 300);
    const Coach coach(table);
    const DiceAIExpert expert(table);
    testing::DiceFixture fixture;
    // The third number of a position is the points gathered this turn. In the last case two sixes
    // score nothing, which makes it the bust.
    struct Case {
        std::vector<int> faces;
        CoachPosition position;
        unsigned selected;
    } cases[] = {
        {{1, 5, 3, 3, 2, 6}, {0, 0, 0}, 0b000001},      {{1, 5, 3, 3, 2, 6}, {0, 0, 0}, 0b000011},
        {{5, 2, 3}, {400, 1200, 250}, 0b001},           {{1, 1, 1, 4}, {1750, 1900, 0}, 0b0111},
        {{2, 2, 2, 5, 3, 4}, {650, 50, 100}, 0b000111}, {{6, 6}, {0, 0, 350}, 0b00},
    };
    for (const Case& c : cases) {
        const CoachPosition& p = c.position;
        EXPECT_DOUBLE_EQ(coach.TurnStartChance(p.banked, p.otherBanked),
                         table->WinProbability(p.banked, p.otherBanked));
        const ScoreSetResult thrown(fixture.Dice(c.faces));
        const double thrownChance = coach.ThrownChance(c.faces, p);
        if (thrown.potentialScore == 0) {
            // After a bust the other side starts its turn, so the two banked scores change places
            // and the chance is what that side leaves over.
            EXPECT_DOUBLE_EQ(thrownChance, 1.0 - table->WinProbability(p.otherBanked, p.banked));
            continue;
        }
        EXPECT_DOUBLE_EQ(thrownChance,
                         expert.Choose(thrown, p.banked, p.turnPoints, p.otherBanked).winProbability);
        std::vector<int> kept;
        for (std::size_t i = 0; i < c.faces.size(); ++i) {
            if ((c.selected & (1U << i)) != 0) {
                kept.push_back(c.faces[i]);
            }
        }
        const int points = ScoreSetResult(fixture.Dice(kept)).allSelectedScore;
        // For 1, 5, 3, 3, 2, 6 with mask 0b000011, the 1 and the 5 are kept for 150 points and
        // four dice are left. When every die has been kept, the player throws all six again, hence
        // the 6 in place of 0 below.
        const int left = static_cast<int>(c.faces.size() - kept.size());
        bool bank = false;
        const double afterKeep = table->TurnFor(p.banked, p.otherBanked)
                                     .AfterKeep(p.turnPoints + points, left == 0 ? 6 : left, bank);
        EXPECT_DOUBLE_EQ(coach.SelectionChance(c.faces, c.selected, p), afterKeep);
        // Nothing scoring selected yet: the throw's own chance.
        EXPECT_DOUBLE_EQ(coach.SelectionChance(c.faces, 0, p), thrownChance);
    }
}

// The hint is the expert opponent's own decision, on every kind of throw and position, and its two
// chances are the best of banking and of throwing on.
TEST(CoachTest, TheHintIsTheExpertsDecision) {
    std::mt19937 random(26);
    testing::DiceFixture fixture;
    // With 0 points to start banking is open on every scoring throw; with 500 some positions
    // forbid it, which exercises the empty bank chance.
    for (const int pointsToStart : {0, 500}) {
        const auto& table = Table(2000, pointsToStart);
        const Coach coach(table);
        const DiceAIExpert expert(table);
        // Multiplied by 50 this gives banked scores from 0 to 1950, always short of the 2000 that
        // wins.
        std::uniform_int_distribution<int> units(0, 39);
        for (int i = 0; i < 400; ++i) {
            const std::vector<int> faces = RandomFaces(random, 1 + i % 6);
            const ScoreSetResult thrown(fixture.Dice(faces));
            if (thrown.potentialScore == 0) {
                continue;
            }
            const CoachPosition p{units(random) * 50, units(random) * 50, (i % 4) * 150};
            const ExpertChoice choice = expert.Choose(thrown, p.banked, p.turnPoints, p.otherBanked);
            const CoachHint hint = coach.Hint(faces, p);
            // The masks agree only if the thrown dice stand in the same order as the faces given
            // to the coach.
            ASSERT_EQ(hint.expert.keepMask, MaskOf(thrown.diceObjects, choice.keep)) << i;
            ASSERT_EQ(hint.expert.bank, choice.bank) << i;
            // A missing bank chance counts as 0, leaving the chance of throwing on as the best.
            EXPECT_DOUBLE_EQ(std::max(hint.throwChance, hint.bankChance.value_or(0.0)), choice.winProbability)
                << i;
            // The most the throw can score decides. With 500 to start, nothing banked and 300 this
            // turn, a throw worth 150 reaches 450 and offers no banking, while one worth 200
            // reaches 500 and does.
            const bool mayBank = p.banked + p.turnPoints + thrown.potentialScore >= pointsToStart;
            EXPECT_EQ(hint.bankChance.has_value(), mayBank) << i;
        }
    }
}

TEST(CoachTest, ADecisionCostsWhatItGivesAwayAgainstTheExperts) {
    const auto& table = Table(2000, 500);
    const Coach coach(table);
    const std::vector<int> faces{1, 5, 5, 3, 2, 6};
    const CoachPosition p{600, 1500, 300};
    const CoachHint hint = coach.Hint(faces, p);
    EXPECT_DOUBLE_EQ(*coach.Cost(faces, hint.expert.keepMask, hint.expert.bank, p), 0.0);
    const ExpertTable::Turn turn = table->TurnFor(p.banked, p.otherBanked);
    // Expected chances include the 300 points already gathered: keeping 1, 5, 5 adds 200, so
    // throwing on is valued at 500 points with three dice. An empty chance marks a keep that the
    // coach must refuse to price.
    struct Case {
        unsigned keep;
        bool bank;
        std::optional<double> chance;
    } cases[] = {
        {0b000001, true, turn.BankValue(400)},
        {0b000111, false, turn.ThrowValue(500, 3)},
        {0b000010, false, turn.ThrowValue(350, 5)},
        {0b001000, false, std::nullopt},  // a single 3 scores nothing
        {0b001001, true, std::nullopt},   // nor does a 1 with a 3
    };
    for (const Case& c : cases) {
        const std::optional<double> cost = coach.Cost(faces, c.keep, c.bank, p);
        ASSERT_EQ(cost.has_value(), c.chance.has_value()) << c.keep;
        if (c.chance) {
            // The cost is in percentage points: a choice with a chance of 0.57 against the
            // expert's 0.60 costs 3.
            EXPECT_NEAR(*cost, (hint.expert.winProbability - *c.chance) * 100.0, 1e-9) << c.keep;
            EXPECT_GE(*cost, 0.0);
        }
    }
    // Banking before the points to start is no decision the rules allow.
    EXPECT_FALSE(coach.Cost(faces, 0b000010, true, {0, 0, 0}).has_value());
    // The same single 5 may be kept when throwing on, so the refusal above comes from banking 50
    // points where 500 are needed, not from the dice chosen.
    EXPECT_TRUE(coach.Cost(faces, 0b000010, false, {0, 0, 0}).has_value());
}

}  // namespace
}  // namespace sixdice
