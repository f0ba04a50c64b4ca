/*
 * Checks the solved win chances and the expert player against calculations made separately. For
 * tiny rules a brute-force search of the game supplies the expected chance for each position and
 * throw. For larger rules the tests look for inner agreement: a winning bank is taken, and a
 * turn's chance equals the average over its first throw. The rest covers saving and loading
 * tables, including damaged and shipped ones. Those loading tests change the data folder and the
 * cache of loaded tables, which are shared by the process, and reset both at the end.
 */
#include "rules/ExpertTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "rules/DiceAIExpert.h"
#include "rules/DiceFixture.h"
#include "rules/ExpertTables.h"
#include "rules/GameOptions.h"
#include "rules/ScoreSetResult.h"
#include "rules/ThrowOutcomes.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

// Scores move in multiples of 50, so stepping by this visits each reachable score. The rule sets
// used here are multiples of it too.
constexpr int STEP = 50;
// Tables keep single-precision values.
constexpr double TABLE_PRECISION = 2e-6;

// The number of ordered throws of n dice. For six dice it is 46656, well within int.
int Power6(int n) {
    int p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 6;
    }
    return p;
}

// Every ordered throw of n dice as faces, in counting order.
std::vector<std::vector<int>> OrderedThrows(int n) {
    std::vector<std::vector<int>> throws;
    // Reads the code as n base-6 digits, lowest first. With two dice, code 8 gives 8 % 6 = 2, so
    // face 3, then 8 / 6 = 1, so face 2.
    for (int code = 0; code < Power6(n); ++code) {
        std::vector<int> faces;
        for (int i = 0, c = code; i < n; ++i, c /= 6) {
            faces.push_back(c % 6 + 1);
        }
        throws.push_back(faces);
    }
    return throws;
}

// One throw as the rules see it: a bust, or every selection the engine accepts (points, dice left).
struct ScoredThrow {
    std::vector<Entity*> dice;
    bool bust = false;
    std::vector<std::pair<int, int>> selections;
};

std::vector<ScoredThrow> ScoreEveryThrow(int n, testing::DiceFixture& fixture) {
    std::vector<ScoredThrow> scored;
    for (const std::vector<int>& faces : OrderedThrows(n)) {
        const std::vector<Entity*> dice = fixture.Dice(faces);
        ScoredThrow one{dice, ScoreSetResult(dice).potentialScore == 0, {}};
        // Each set bit picks one die; starting at 1 leaves out the empty selection. With three
        // dice, mask 5 takes the first and third and leaves one.
        for (unsigned mask = 1; mask < (1U << n); ++mask) {
            std::vector<Entity*> part;
            for (int i = 0; i < n; ++i) {
                if ((mask & (1U << i)) != 0) {
                    part.push_back(dice[static_cast<size_t>(i)]);
                }
            }
            const int points = ScoreSetResult(part).allSelectedScore;
            // The engine gives 0 points to a selection it does not accept, so such parts are
            // dropped here.
            if (points > 0) {
                one.selections.emplace_back(points, n - static_cast<int>(part.size()));
            }
        }
        scored.push_back(one);
    }
    return scored;
}

// The whole game as one expectimax over (banked, other's banked, turn points, dice to throw), iterated
// until nothing moves, over every ordered throw and every selection. Shares nothing with the solver but
// the scoring engine.
class BruteForce {
public:
    BruteForce(int winningScore, int pointsToStart, int dice)
        : win_(winningScore),
          start_(pointsToStart),
          dice_(dice),
          done_(std::max(winningScore, pointsToStart)) {
        // Throws are scored once in advance, because the sweeps below go through them again for
        // each position.
        for (int n = 1; n <= dice; ++n) {
            throws_[static_cast<size_t>(n)] = ScoreEveryThrow(n, fixture_);
        }
        // A bust or a bank passes the turn to the other side, whose chance depends in turn on this
        // side's. The values therefore refer to each other in a circle and are refined by repeated
        // sweeps, starting from 0.
        for (int sweep = 0; sweep < 20000; ++sweep) {
            double moved = 0.0;
            for (int a = 0; a < win_; a += STEP) {
                for (int b = 0; b < win_; b += STEP) {
                    // The bound is the larger of winning score and start threshold. With 250 to
                    // win and 400 to start, a turn at 300 is past the winning score but cannot be
                    // banked yet, so it needs a value of its own.
                    for (int t = 0; a + t < done_; t += STEP) {
                        for (int n = 1; n <= dice_; ++n) {
                            double value = 0.0;
                            for (const ScoredThrow& thrown : throws_[static_cast<size_t>(n)]) {
                                value += AfterThrow(a, b, t, thrown);
                            }
                            value /= Power6(n);
                            moved = std::max(moved, std::abs(value - values_[{a, b, t, n}]));
                            // Written in place, so positions later in the same sweep already use
                            // the new value.
                            values_[{a, b, t, n}] = value;
                        }
                    }
                }
            }
            if (moved < 1e-14) {
                return;
            }
        }
        // Running out of sweeps fails the test, since unsettled values would make the comparisons
        // meaningless.
        ADD_FAILURE() << "the brute force did not settle";
    }

    double Start(int a, int b) const { return Get(a, b, 0, dice_); }

    // The chance of winning after this throw with the best play. A bust loses the turn's points,
    // so the other side starts from its own score and the result is one minus its chance.
    // Otherwise the better of banking and throwing on is taken over the accepted selections. When
    // no dice are left, the next throw uses the full number again.
    double AfterThrow(int a, int b, int t, const ScoredThrow& thrown) const {
        if (thrown.bust) {
            return 1.0 - Start(b, a);
        }
        double best = 0.0;
        for (const auto& [points, left] : thrown.selections) {
            const int turn = t + points;
            // Banking is allowed once banked and turn points together reach the start threshold.
            // Below it, throwing on is the only choice.
            if (a + turn >= start_) {
                best = std::max(best, a + turn >= win_ ? 1.0 : 1.0 - Start(b, a + turn));
            }
            // Past the goal a bank wins, so throwing on is worth no more than that.
            best = std::max(best, a + turn >= done_ ? 1.0 : Get(a, b, turn, left == 0 ? dice_ : left));
        }
        return best;
    }

    const std::vector<ScoredThrow>& Throws(int n) const { return throws_[static_cast<size_t>(n)]; }

private:
    // A position not yet computed counts as 0, which is what the first sweep starts from. The
    // lookup goes through find because operator[] would insert an entry and cannot be used on a
    // const map.
    double Get(int a, int b, int t, int n) const {
        const auto it = values_.find({a, b, t, n});
        return it == values_.end() ? 0.0 : it->second;
    }

    int win_;
    int start_;
    int dice_;
    int done_;
    // Owns the dice that the stored throws point to, so it has to live as long as they do.
    testing::DiceFixture fixture_;
    // Indexed by the number of dice from 1 to 6; entry 0 stays empty.
    std::array<std::vector<ScoredThrow>, 7> throws_;
    // Keyed by own banked points, the other side's banked points, turn points and dice to throw,
    // in that order.
    std::map<std::array<int, 4>, double> values_;
};

// Kept small because the brute force visits each position, throw and selection in each sweep.
struct TinyRules {
    int winningScore;
    int pointsToStart;
    int dice;
};

class ExpertAgreesWithBruteForce : public ::testing::TestWithParam<TinyRules> {};

TEST_P(ExpertAgreesWithBruteForce, OnEveryPositionAndEveryThrow) {
    const TinyRules rules = GetParam();
    BruteForce brute(rules.winningScore, rules.pointsToStart, rules.dice);
    const auto table = std::make_shared<const ExpertTable>(
        ExpertTable::Solve({rules.winningScore, rules.pointsToStart, rules.dice}));
    const DiceAIExpert expert(table);
    const int done = std::max(rules.winningScore, rules.pointsToStart);
    for (int a = 0; a < rules.winningScore; a += STEP) {
        for (int b = 0; b < rules.winningScore; b += STEP) {
            ASSERT_NEAR(table->WinProbability(a, b), brute.Start(a, b), TABLE_PRECISION) << a << " v " << b;
            for (int t = 0; a + t < done; t += STEP) {
                for (int n = 1; n <= rules.dice; ++n) {
                    for (const ScoredThrow& thrown : brute.Throws(n)) {
                        // A bust offers nothing to keep. Its effect is still tested, as it is part
                        // of the start chances compared above.
                        if (thrown.bust) {
                            continue;
                        }
                        const ScoreSetResult result(thrown.dice);
                        // Choose takes the turn points before the other side's score, while
                        // AfterThrow takes them the other way round. Both are plain ints, so a
                        // swap would compile.
                        const ExpertChoice choice = expert.Choose(result, a, t, b);
                        ASSERT_NEAR(choice.winProbability, brute.AfterThrow(a, b, t, thrown), TABLE_PRECISION)
                            << a << " v " << b << ", turn " << t << ", " << n << " dice";
                        // The reported points must match what the engine gives for the kept dice,
                        // so a correct chance cannot hide a wrong selection.
                        ASSERT_EQ(ScoreSetResult(choice.keep).allSelectedScore, choice.keepPoints);
                    }
                }
            }
        }
    }
}

// The sets include a single die and a start threshold above the winning score. Names are built
// from letters and digits, such as win250start400dice2, because GoogleTest does not accept other
// punctuation in them.
INSTANTIATE_TEST_SUITE_P(TinyRuleSets, ExpertAgreesWithBruteForce,
                         ::testing::Values(TinyRules{300, 0, 2}, TinyRules{300, 0, 1}, TinyRules{400, 100, 3},
                                           TinyRules{250, 400, 2}),
                         [](const auto& info) {
                             return "win" + std::to_string(info.param.winningScore) + "start" +
                                    std::to_string(info.param.pointsToStart) + "dice" +
                                    std::to_string(info.param.dice);
                         });

// The grouping of throws against every ordered throw, counted afresh.
TEST(ThrowOutcomesTest, GroupsEveryOrderedThrowByItsBestKeeps) {
    testing::DiceFixture fixture;
    const ThrowOutcomes& outcomes = ThrowOutcomes::Get();
    for (int n = 1; n <= 5; ++n) {
        std::map<std::vector<std::pair<int, int>>, long> expected;
        long busts = 0;
        for (const ScoredThrow& thrown : ScoreEveryThrow(n, fixture)) {
            if (thrown.bust) {
                ++busts;
                continue;
            }
            std::map<int, int> best;  // dice left -> points
            for (const auto& [points, left] : thrown.selections) {
                // Of the selections that leave equally many dice, only the one with most points
                // matters. A throw of 1 and 5 can leave one die with 100 or 50 points, so 100
                // stays, next to 150 with none left.
                best[left] = std::max(best[left], points);
            }
            std::vector<std::pair<int, int>> keeps;
            for (const auto& [left, points] : best) {
                keeps.emplace_back(points, left);
            }
            // Throws with the same list of keeps offer the same choices and are counted together.
            ++expected[keeps];
        }
        std::map<std::vector<std::pair<int, int>>, long> grouped;
        for (const ThrowOutcomes::Outcome& outcome : outcomes.Scoring(n)) {
            std::vector<std::pair<int, int>> keeps;
            for (const ThrowOutcomes::Keep& keep : outcome.keeps) {
                keeps.emplace_back(keep.points, keep.diceLeft);
            }
            // The expected lists come from a map ordered by dice left. The same order is needed
            // here for equal lists to compare equal.
            std::sort(keeps.begin(), keeps.end(),
                      [](const auto& x, const auto& y) { return x.second < y.second; });
            // Adding up lets several outcomes share one list of keeps without upsetting the
            // comparison.
            grouped[keeps] += outcome.ways;
            EXPECT_DOUBLE_EQ(outcome.probability, static_cast<double>(outcome.ways) / Power6(n));
        }
        EXPECT_EQ(grouped, expected) << n << " dice";
        EXPECT_EQ(outcomes.BustWays(n), busts) << n << " dice";
    }
    // Six dice bust only on pairs and singles of 2, 3, 4 and 6: 360 three-pair throws and 1080 with two
    // pairs.
    EXPECT_EQ(outcomes.BustWays(6), 1440);
    EXPECT_EQ(outcomes.PointStep(), 50);
    EXPECT_EQ(outcomes.MaxPoints(), 8000);
}

// Keeps of every kind of throw from n dice, as sorted faces with how many ordered throws show them.
std::vector<std::pair<std::vector<int>, int>> SortedThrows(int n) {
    // Faces are sorted so that order no longer matters: 1 and 2 occur in 2 ways, a pair of ones in
    // 1. For six dice this cuts 46656 throws to 462 kinds, each weighted by its ways.
    std::map<std::vector<int>, int> counts;
    for (std::vector<int> faces : OrderedThrows(n)) {
        std::sort(faces.begin(), faces.end());
        ++counts[faces];
    }
    return {counts.begin(), counts.end()};
}

TEST(DiceAIExpertTest, NeverThrowsAwayABankThatWins) {
    testing::DiceFixture fixture;
    for (const int pointsToStart : {0, 500}) {
        const DiceAIExpert expert(
            std::make_shared<const ExpertTable>(ExpertTable::Solve({2000, pointsToStart})));
        for (const int banked : {1000, 1900}) {
            for (const int other : {0, 1950}) {
                for (const int turn : {0, 900}) {
                    for (int n = 1; n <= 6; ++n) {
                        for (const auto& [faces, ways] : SortedThrows(n)) {
                            const ScoreSetResult result(fixture.Dice(faces));
                            const ExpertChoice choice = expert.Choose(result, banked, turn, other);
                            // The most a keep brings is the whole throw when every die scores, else less.
                            bool winnable = false;
                            // Tries each selection through the scoring engine, so the expectation
                            // does not depend on the expert's own reasoning.
                            for (unsigned mask = 1; mask < (1U << n); ++mask) {
                                std::vector<Entity*> part;
                                for (int i = 0; i < n; ++i) {
                                    if ((mask & (1U << i)) != 0) {
                                        part.push_back(result.diceObjects[static_cast<size_t>(i)]);
                                    }
                                }
                                const int points = ScoreSetResult(part).allSelectedScore;
                                // The selection must score. At 1900 banked and 900 in the turn the
                                // sum is already past 2000, but a bust loses the turn's points and
                                // wins nothing.
                                winnable = winnable || (points > 0 && banked + turn + points >= 2000 &&
                                                        banked + turn + points >= pointsToStart);
                            }
                            if (winnable) {
                                ASSERT_TRUE(choice.bank) << banked << "+" << turn << " with " << n << " dice";
                                EXPECT_GE(banked + turn + choice.keepPoints, 2000);
                                EXPECT_EQ(choice.winProbability, 1.0);
                            } else {
                                // A chance of exactly 1 is kept for a bank that wins now; any
                                // other position still leaves the other side some hope.
                                EXPECT_LT(choice.winProbability, 1.0);
                            }
                        }
                    }
                }
            }
        }
    }
}

// The chance at the start of a turn is the average over the first throw of the chance after the best
// answer to it, a bust handing the other side its own chance: the table, the decisions and the other
// side's complement agree.
TEST(DiceAIExpertTest, ATurnsChanceIsItsThrowsAverageAndABustLeavesTheOtherSidesComplement) {
    testing::DiceFixture fixture;
    const auto table = std::make_shared<const ExpertTable>(ExpertTable::Solve({2000, 350}));
    const DiceAIExpert expert(table);
    // Pairs of own and other banked points, from an even start to an opponent 50 short of winning.
    for (const auto& [banked, other] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 50}, {1500, 400}, {50, 1950}}) {
        double average = 0.0;
        for (const auto& [faces, ways] : SortedThrows(6)) {
            const ScoreSetResult result(fixture.Dice(faces));
            double chance = 0.0;
            if (result.potentialScore == 0) {
                LogCapture quiet;
                chance = expert.Choose(result, banked, 0, other).winProbability;
                // Much tighter than the average below, since both sides come from the same single
                // table entry.
                EXPECT_NEAR(chance, 1.0 - table->WinProbability(other, banked), 1e-12);
            } else {
                chance = expert.Choose(result, banked, 0, other).winProbability;
            }
            // Each kind of throw counts by its share of the 46656 ordered throws, so the weights
            // add up to 1.
            average += chance * ways / Power6(6);
        }
        // The looser bound leaves room for rounding, as the sum runs over many single-precision
        // entries.
        EXPECT_NEAR(average, table->WinProbability(banked, other), 1e-5) << banked << " v " << other;
    }
    // Going first is worth something, and more banked points never hurt.
    EXPECT_GT(table->WinProbability(0, 0), 0.5);
    // Compares neighbouring scores, such as 1750 with 1800. The second check reverses the roles:
    // more points for the other side must not raise this side's chance.
    for (int banked = 0; banked + STEP < 2000; banked += 250) {
        EXPECT_LE(table->WinProbability(banked, 1000), table->WinProbability(banked + STEP, 1000));
        EXPECT_GE(table->WinProbability(1000, banked), table->WinProbability(1000, banked + STEP));
    }
}

TEST(ExpertTableTest, ReadsBackWhatItWroteAndRefusesDamagedOrForeignBytes) {
    const ExpertRules rules{1000, 300};
    const ExpertTable table = ExpertTable::Solve(rules);
    const std::string bytes = table.ToBytes();
    const std::optional<ExpertTable> again = ExpertTable::FromBytes(bytes, rules);
    ASSERT_TRUE(again.has_value());
    for (int a = 0; a < 1000; a += STEP) {
        for (int b = 0; b < 1000; b += STEP) {
            // Exact equality, because writing and reading back must not change a value at all.
            ASSERT_EQ(again->WinProbability(a, b), table.WinProbability(a, b));
        }
    }
    std::string flipped = bytes;
    // Flips one bit in the middle and keeps the length, so the damage can be noticed only from the
    // content.
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    // Each case expects no table and its own logged reason. The last one uses undamaged bytes,
    // solved with a start threshold of 300 but requested for 0.
    const struct {
        const char* what;
        std::string bytes;
        ExpertRules rules;
        const char* logged;
    } cases[] = {
        {"a flipped bit", flipped, rules, "damaged"},
        {"cut short", bytes.substr(0, bytes.size() - 9), rules, "damaged"},
        {"empty", "", rules, "not a table file"},
        {"other rules", bytes, ExpertRules{1000, 0}, "other rules"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(ExpertTable::FromBytes(c.bytes, c.rules).has_value()) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.what;
    }
}

TEST(ExpertTablesTest, ADamagedTableFileIsLoggedAndSolvedAgain) {
    testing::TempFolder folder("expert");
    // Set before the tables are requested, so that the damaged file is found in the temporary
    // folder and the real data folder stays untouched.
    DataFolder::SetOverride(folder.Path());
    const ExpertRules rules{700, 0};
    std::filesystem::create_directories(folder.Path() / ExpertTables::FOLDER);
    const std::filesystem::path file = folder.Path() / ExpertTables::FOLDER / ExpertTables::FileName(rules);
    ASSERT_TRUE(FileSystem::Disk().WriteFileDurable(file, "SDXT not really a table"));
    // A table for these rules loaded earlier in the process would be returned without the file
    // being read.
    ExpertTables::ForgetLoaded();
    LogCapture log;
    const auto table = ExpertTables::For(rules);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Ignoring the expert table"));
    EXPECT_NEAR(table->WinProbability(0, 0), ExpertTable::Solve(rules).WinProbability(0, 0), 1e-7);
    // Compares pointers, not contents: the second request must return the very same table.
    EXPECT_EQ(ExpertTables::For(rules), table) << "solved once per process";
    // The cache and the folder override would otherwise carry over into later tests.
    ExpertTables::ForgetLoaded();
    DataFolder::ClearOverride();
}

// Shipped tables are read before anything is solved; one the scoring has moved away from would be
// ignored and solved again, slowly, on every device.
TEST(ExpertTablesTest, ShippedTablesAreCurrentAndAreUsedAsTheyAre) {
    int shipped = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(AssetFolder::Path() / ExpertTables::FOLDER)) {
        if (entry.path().extension() != ".sdxt") {
            continue;
        }
        ExpertRules rules;
        char dot = 0;
        std::istringstream name(entry.path().filename().string());
        // Reads three numbers with one character between each pair. Comparing the rebuilt name
        // with the real one then proves that the parse was right.
        name >> rules.winningScore >> dot >> rules.pointsToStart >> dot >> rules.dice;
        ASSERT_EQ(entry.path().filename().string(), ExpertTables::FileName(rules));
        const std::optional<std::string> bytes = FileSystem::Disk().ReadFile(entry.path());
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(ExpertTable::FromBytes(*bytes, rules).has_value()) << entry.path();
        ++shipped;
    }
    // Without this an empty folder would pass, as the loop would have checked nothing.
    EXPECT_GT(shipped, 0);

    testing::TempFolder folder("expert");
    DataFolder::SetOverride(folder.Path());
    // Makes the next request go to the files, with an empty data folder in place.
    ExpertTables::ForgetLoaded();
    testing::DiceFixture fixture;
    const auto table = ExpertTables::For({10000, 0});
    // A solved table would be saved under the data folder, so a missing folder shows that the
    // shipped one was used.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / ExpertTables::FOLDER)) << "nothing was solved";
    const DiceAIExpert expert(table);
    double average = 0.0;
    for (const auto& [faces, ways] : SortedThrows(6)) {
        const ScoreSetResult result(fixture.Dice(faces));
        // On a bust the other side starts from 0 against 0 as well, so its chance is the same
        // table entry and this side keeps the complement.
        average += ways / static_cast<double>(Power6(6)) *
                   (result.potentialScore == 0 ? 1.0 - table->WinProbability(0, 0)
                                               : expert.Choose(result, 0, 0, 0).winProbability);
    }
    EXPECT_NEAR(average, table->WinProbability(0, 0), 1e-5);
    ExpertTables::ForgetLoaded();
    DataFolder::ClearOverride();
}

TEST(AIDifficultyTest, ReadsItsNamesAndStoredValues) {
    EXPECT_EQ(ParseAIDifficulty("expert"), AIDifficulty::Expert);
    EXPECT_EQ(ParseAIDifficulty("basic"), AIDifficulty::Basic);
    EXPECT_EQ(ParseAIDifficulty("hard"), std::nullopt);
    EXPECT_EQ(AIDifficultyFromInt(1), AIDifficulty::Expert);
    EXPECT_EQ(AIDifficultyFromInt(0), AIDifficulty::Basic);
    LogCapture log;
    // An unknown stored number falls back to Basic with a warning, whereas an unknown name above
    // gives nullopt and leaves the choice to the caller.
    EXPECT_EQ(AIDifficultyFromInt(7), AIDifficulty::Basic);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Unknown computer difficulty 7"));
    // A custom game made without naming a difficulty gets Basic.
    EXPECT_EQ(GameOptions::CustomGame(2000, FirstTurn::Player, 0, 0).difficulty, AIDifficulty::Basic);
}

}  // namespace
}  // namespace sixdice
