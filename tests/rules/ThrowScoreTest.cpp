/*
 * Holds ThrowScore, which yields just the two totals of a throw, to the results of ScoreSetResult,
 * which builds the actual sets. Both ways into ThrowScore, from plain faces and from dice
 * entities, are compared with the sets over all small throws. Two further tests cover a throw of
 * more than six dice and dice that have no face.
 */
#include "rules/ThrowScore.h"

#include <gtest/gtest.h>

#include <vector>

#include "DiceFixture.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"

namespace sixdice {
namespace {

// Every throw of up to six dice, faces 1..6 and the unread values 0 and -1, scores exactly as the
// rule book's score sets add up.
TEST(ThrowScoreTest, AgreesWithTheScoreSetsOnEveryThrowOfUpToSixDice) {
    constexpr int VALUES[] = {-1, 0, 1, 2, 3, 4, 5, 6};
    // Must equal the length of VALUES, because a base-KINDS digit is used as an index into it.
    constexpr int KINDS = 8;
    testing::DiceFixture fixture;
    for (int count = 0; count <= 6; ++count) {
        const std::vector<Entity*> dice = fixture.Dice(std::vector<int>(static_cast<size_t>(count), 1));
        // Becomes 8 to the power of count: 1 for no dice, which still tests the empty throw once,
        // and 262144 for six.
        int throws = 1;
        for (int i = 0; i < count; ++i) {
            throws *= KINDS;
        }
        int mismatches = 0;
        std::vector<int> faces(static_cast<size_t>(count));
        for (int code = 0; code < throws; ++code) {
            // Reads code as base-8 digits, lowest first. With two dice, code 10 gives digits 2 and
            // 1, so the faces are 1 and 0. The list and the entities are set together so that both
            // entry points see the same throw.
            for (int i = 0, rest = code; i < count; ++i, rest /= KINDS) {
                faces[static_cast<size_t>(i)] = VALUES[rest % KINDS];
                dice[static_cast<size_t>(i)]->GetComponent<PlainDie>()->dieValue =
                    faces[static_cast<size_t>(i)];
            }
            const ScoreSetResult sets(dice);
            const ThrowScore fromFaces = ThrowScore::OfFaces(faces);
            const ThrowScore fromDice = ThrowScore::OfDice(dice);
            if (fromFaces.potentialScore != sets.potentialScore ||
                fromFaces.allSelectedScore != sets.allSelectedScore ||
                fromDice.potentialScore != sets.potentialScore ||
                fromDice.allSelectedScore != sets.allSelectedScore) {
                // All mismatches are counted but just the first five are spelled out, so an error
                // in the scoring does not flood the output.
                if (++mismatches <= 5) {
                    ADD_FAILURE() << ::testing::PrintToString(faces) << ": sets " << sets.potentialScore
                                  << "/" << sets.allSelectedScore << ", table " << fromFaces.potentialScore
                                  << "/" << fromFaces.allSelectedScore;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << count << " dice";
    }
}

TEST(ThrowScoreTest, MoreThanSixDiceScoreByGroupsWithoutARun) {
    // The faces contain a full run, worth 1500 with six dice. With seven, the two ones and the 5
    // count singly: 100 + 100 + 50 = 250.
    const std::vector<int> faces{1, 2, 3, 4, 5, 6, 1};
    testing::DiceFixture fixture;
    const ScoreSetResult sets(fixture.Dice(faces));
    const ThrowScore score = ThrowScore::OfFaces(faces);
    EXPECT_EQ(score.potentialScore, 250);
    EXPECT_EQ(score.potentialScore, sets.potentialScore);
    EXPECT_EQ(score.allSelectedScore, sets.allSelectedScore);
}

TEST(ThrowScoreTest, ADieWithoutAFaceScoresNothingAndSpoilsAllSelected) {
    testing::DiceFixture fixture;
    std::vector<Entity*> dice = fixture.Dice({1, 1, 1});
    // Neither this entity, which gets no PlainDie here, nor the null pointer may stop the scoring.
    // The three ones still give 1000, but the two extra entries count as unscored dice, so
    // allSelected drops to 0.
    dice.push_back(&fixture.scene.CreateEntity("No face"));
    dice.push_back(nullptr);
    const ThrowScore score = ThrowScore::OfDice(dice);
    EXPECT_EQ(score.potentialScore, 1000);
    EXPECT_EQ(score.allSelectedScore, 0);
}

}  // namespace
}  // namespace sixdice
