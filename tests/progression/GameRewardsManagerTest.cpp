/*
 * Checks the way from random rolls to a die that is saved for the player and announced.
 * RollForItemDrop draws a drop roll and a rarity roll, subtracts a modifier from each, compares
 * the first with globalDropRate and turns the second into a rarity and then into a die.
 * RollForPlayerReward also saves the die and raises m_DieWon. Scripted values are used up in the
 * order of the draws, so a script fixes how many draws are made and when; once it is used up, the
 * generator supplies the values.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ProgressionFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "progression/GameRewardsManager.h"

namespace sixdice {
namespace {

using testing::MakeCatalogue;
using testing::ReadText;

// Catalogue: default, common0..2, rare0..1, epic0; thresholds 100 / 25 / 5.
class GameRewardsTest : public testing::PlayerDataFixture {
protected:
    // The catalogue is a parameter so that a derived fixture can supply a different one. It is
    // moved into the base class, so everything after that point uses the base's catalogue member
    // and not dice.
    explicit GameRewardsTest(std::unique_ptr<DiceCollection> dice = MakeCatalogue(3, 2, 1))
        : PlayerDataFixture(std::move(dice)), rewards(playerData, *catalogue, random) {
        // The rarities are set by hand here, which keeps these tests independent of the authored
        // reward values.
        rewards.winnableRarities = {catalogue->FindRarity("common"), catalogue->FindRarity("rare"),
                                    catalogue->FindRarity("epic")};
        wonListener =
            rewards.m_DieWon.AddListener([this](const CollectibleDie& die) { won.push_back(die.id); });
    }

    // So that the drop roll counts: a player with only the default die always gets a drop.
    void OwnOneDie() { Own({{"common2", 1}}); }

    // Declared before rewards because the rewards manager is constructed with it.
    Random random;
    GameRewardsManager rewards;
    std::vector<std::string> won;
    ListenerId wonListener = 0;
};

TEST_F(GameRewardsTest, ClampedRollDrawsOnZeroAndClampsTheRest) {
    // Zero is the one argument that makes ClampedRoll draw; the empty script afterwards proves
    // that 37 came from the generator. Other arguments are only clamped to 1..100.
    random.Script({37});
    EXPECT_EQ(rewards.ClampedRoll(0), 37);
    EXPECT_EQ(random.ScriptedLeft(), 0u);
    EXPECT_EQ(rewards.ClampedRoll(150), 100);
    EXPECT_EQ(rewards.ClampedRoll(-5), 1);
    EXPECT_EQ(rewards.ClampedRoll(100), 100);
    EXPECT_EQ(rewards.ClampedRoll(1), 1);
    for (int i = 0; i < 500; ++i) {
        const int roll = rewards.ClampedRoll(0);
        ASSERT_GE(roll, 1);
        ASSERT_LE(roll, 99);  // integer rolls never reach 100
    }
}

TEST_F(GameRewardsTest, DropRollFiftyDropsAndFiftyOneDoesNot) {
    OwnOneDie();
    // In draw order: 50 is the drop roll and just meets the rate of 50, 80 is the rarity roll and
    // selects Common, and 1 picks the second Common die, common1.
    random.Script({50, 80, 1});
    const CollectibleDie* die = rewards.RollForItemDrop({});
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->id, "common1");
    EXPECT_EQ(random.ScriptedLeft(), 0u);

    // Both rolls are drawn before the drop is decided, so 80 is used up although 51 misses. No
    // third value is needed, as no die is picked.
    random.Script({51, 80});
    EXPECT_EQ(rewards.RollForItemDrop({}), nullptr);
    EXPECT_EQ(random.ScriptedLeft(), 0u);
}

TEST_F(GameRewardsTest, APlayerWithOnlyTheDefaultDieAlwaysGetsADrop) {
    // 99 would miss the rate of 50, but the player owns no won die yet, so the drop is granted.
    // The other two values then work as usual: Common, first die.
    random.Script({99, 80, 0});
    const CollectibleDie* die = rewards.RollForItemDrop({});
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->id, "common0");
}

TEST_F(GameRewardsTest, ADropRollOfExactlyZeroDrawsAFreshRoll) {
    OwnOneDie();
    // first roll, second roll, then the fresh drop roll: 77 does not drop, 20 does.
    random.Script({30, 80, 77});
    EXPECT_EQ(rewards.RollForItemDrop({30, 0}), nullptr);
    EXPECT_EQ(random.ScriptedLeft(), 0u);
    // 30 - 30 is 0, so 20 is drawn in its place and drops; the closing 0 picks the die.
    random.Script({30, 80, 20, 0});
    EXPECT_NE(rewards.RollForItemDrop({30, 0}), nullptr);
    EXPECT_EQ(random.ScriptedLeft(), 0u);
    // The rarity roll's fresh draw comes after the drop roll's: 3 selects Epic.
    random.Script({30, 40, 10, 3, 0});
    const CollectibleDie* die = rewards.RollForItemDrop({30, 40});
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->id, "epic0");
}

TEST_F(GameRewardsTest, ModifiersAreClampedToTheRollRange) {
    OwnOneDie();
    // 1 - (-200) = 201 reads as 100: no drop at 50, a drop only once the rate reaches 100.
    random.Script({1, 80});
    // The clamped 100 is compared with the default rate of 50 and misses.
    EXPECT_EQ(rewards.RollForItemDrop({-200, 0}), nullptr);
    rewards.globalDropRate = 100;
    random.Script({1, 80, 0});
    EXPECT_NE(rewards.RollForItemDrop({-200, 0}), nullptr);
    rewards.globalDropRate = 50;
    // 10 - 50 is below 1: the rarest rarity.
    random.Script({10, 10, 0});
    const CollectibleDie* die = rewards.RollForItemDrop({0, 50});
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->rarity->type, CollectibleRarityType::Epic);
    // Extreme modifiers from a peer must not overflow.
    random.Script({1, 99, 0});
    // 1 minus the largest int still fits, but 99 minus the smallest is 2147483747, past the 32-bit
    // maximum of 2147483647. The two rolls have to read as 1 and 100, which is a drop with a
    // Common rarity.
    EXPECT_NE(rewards.RollForItemDrop({std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}),
              nullptr);
}

TEST_F(GameRewardsTest, TheRarityRollSelectsTheSmallestThresholdItReaches) {
    // Thresholds are inclusive upper ends: 1 to 5 is Epic, 6 to 25 Rare and 26 to 100 Common. The
    // cases sit on both sides of each border, and the last two show that a roll outside 1..100 is
    // clamped first.
    const std::pair<int, CollectibleRarityType> cases[] = {
        {1, CollectibleRarityType::Epic},    {5, CollectibleRarityType::Epic},
        {6, CollectibleRarityType::Rare},    {25, CollectibleRarityType::Rare},
        {26, CollectibleRarityType::Common}, {100, CollectibleRarityType::Common},
        {-40, CollectibleRarityType::Epic},  {400, CollectibleRarityType::Common},
    };
    for (const auto& [roll, type] : cases) {
        const CollectibleRarity* rarity = rewards.BestRarityForRoll(roll);
        ASSERT_NE(rarity, nullptr) << roll;
        EXPECT_EQ(rarity->type, type) << roll;
    }
    rewards.winnableRarities = {catalogue->FindRarity("rare")};
    EXPECT_EQ(rewards.BestRarityForRoll(80), nullptr);
    EXPECT_EQ(rewards.GetRandomItem(80), nullptr);  // no rarity reaches 80: nothing drops
}

TEST_F(GameRewardsTest, NextBestRarityIsTheNextMoreCommonOne) {
    const CollectibleRarity& common = *catalogue->FindRarity("common");
    const CollectibleRarity& rare = *catalogue->FindRarity("rare");
    const CollectibleRarity& epic = *catalogue->FindRarity("epic");
    rewards.winnableRarities = {&epic, &common, &rare};  // authored order does not matter here
    EXPECT_EQ(rewards.NextBestRarity(epic), &rare);
    EXPECT_EQ(rewards.NextBestRarity(rare), &common);
    EXPECT_EQ(rewards.NextBestRarity(common), nullptr);
    // The default rarity is not in the winnable list, so there is nothing to step to from it.
    EXPECT_EQ(rewards.NextBestRarity(*catalogue->FindRarity("default")), nullptr);

    EXPECT_EQ(rewards.WinnableDiceByRarity(rare).size(), 2u);
    EXPECT_EQ(rewards.WinnableDiceByRarity(rare)[1]->id, "rare1");
}

TEST_F(GameRewardsTest, PicksAnyDieOfTheRarity) {
    // The value is an index into the dice of the selected rarity, so 1 gives the second Rare die.
    random.Script({1});
    EXPECT_EQ(rewards.GetRandomItem(25)->id, "rare1");
    std::set<std::string> seen;
    // No script is left, so these are real draws. With three equally likely dice, 200 draws miss
    // one of them with negligible probability.
    for (int i = 0; i < 200; ++i) {
        seen.insert(rewards.GetRandomItem(50)->id);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"common0", "common1", "common2"}));
}

// Many seeded rolls against the exact odds of the thresholds: 99 equally likely integer rolls.
TEST_F(GameRewardsTest, DropAndRarityRatesFollowTheThresholds) {
    // Without an owned die each roll would drop and the measured drop rate would be 1.
    OwnOneDie();
    random.Seed(7);
    struct Expected {
        RewardRateModifiers modifiers;
        double drop, epic, rare;  // epic and rare as shares of the drops
    };
    // With a modifier m, rolls 1..m-1 clamp to 1, roll m draws afresh and the rest shift down by m.
    const Expected cases[] = {
        {{0, 0}, 50.0 / 99, 5.0 / 99, 20.0 / 99},
        {{10, 5}, (59 + 50.0 / 99) / 99, (9 + 5.0 / 99) / 99, (20 + 20.0 / 99) / 99},
    };
    constexpr int ROLLS = 20000;
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.modifiers.global);
        std::map<CollectibleRarityType, int> byRarity;
        int drops = 0;
        for (int i = 0; i < ROLLS; ++i) {
            if (const CollectibleDie* die = rewards.RollForItemDrop(e.modifiers)) {
                ++drops;
                ++byRarity[die->rarity->type];
            }
        }
        // With 20000 rolls the standard deviation of the drop rate is about 0.0035, so 0.015 is a
        // margin of four or more. The rarity shares rest on the drops alone, roughly half as many
        // samples. Changing ROLLS means revisiting these margins.
        EXPECT_NEAR(static_cast<double>(drops) / ROLLS, e.drop, 0.015);
        EXPECT_NEAR(static_cast<double>(byRarity[CollectibleRarityType::Epic]) / drops, e.epic, 0.015);
        EXPECT_NEAR(static_cast<double>(byRarity[CollectibleRarityType::Rare]) / drops, e.rare, 0.02);
    }
}

// Uses a catalogue with a single Common die and no Rare or Epic dice, while all three rarities
// stay listed as winnable.
class EmptyRarityTest : public GameRewardsTest {
protected:
    EmptyRarityTest() : GameRewardsTest(MakeCatalogue(1, 0, 0)) {}
};

TEST_F(EmptyRarityTest, AnEmptyRarityFallsBackToTheNextMoreCommonOne) {
    // Roll 1 selects Epic, which is empty, then Rare, also empty, then Common. Only one value is
    // scripted because moving between rarities draws nothing; the draw is for the die.
    random.Script({0});
    const CollectibleDie* die = rewards.GetRandomItem(1);
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->id, "common0");

    // No Common die either: nothing drops.
    const auto noCommon = MakeCatalogue(0, 0, 0);
    GameRewardsManager empty(playerData, *noCommon, random);
    // Roll 1 starts at Epic and roll 90 at Common, and both searches run out of rarities and end
    // in null.
    empty.winnableRarities = {noCommon->FindRarity("common"), noCommon->FindRarity("epic")};
    EXPECT_EQ(empty.GetRandomItem(1), nullptr);
    EXPECT_EQ(empty.GetRandomItem(90), nullptr);
}

TEST_F(GameRewardsTest, ADieOwnedSixTimesIsNotSavedAndNotAnnounced) {
    Own({{"epic0", 6}});
    const std::string before = ReadText(File());
    int saves = 0;
    playerData.m_PlayerDataDidSave.AddListener([&] { ++saves; });
    random.Script({1, 1, 0});
    // The rolled die is returned even though the player already holds six, so a non-null result
    // does not mean that the collection grew.
    const CollectibleDie* die = rewards.RollForPlayerReward({});
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->id, "epic0");
    EXPECT_EQ(ReadText(File()), before);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(won.empty());
}

TEST_F(GameRewardsTest, ADieOwnedFiveTimesBecomesSixAndIsAnnouncedOnce) {
    Own({{"epic0", 5}});
    random.Script({1, 1, 0});
    rewards.RollForPlayerReward({});
    EXPECT_EQ(playerData.GetPlayerCollectedDie("epic0").quantity, 6);
    EXPECT_EQ(won, std::vector<std::string>{"epic0"});
}

TEST_F(GameRewardsTest, TheDieIsOnDiskBeforeItIsAnnounced) {
    int quantityWhenAnnounced = 0;
    // The listener looks the die up while the signal is being raised. If the signal came before
    // the save, the lookup would not find the quantity of 1.
    rewards.m_DieWon.AddListener([&](const CollectibleDie& die) {
        quantityWhenAnnounced = playerData.GetPlayerCollectedDie(die.id).quantity;
    });
    EXPECT_TRUE(rewards.AwardDie(catalogue->GetDieById("rare0")));
    EXPECT_EQ(quantityWhenAnnounced, 1);
}

TEST_F(GameRewardsTest, ADieThatCouldNotBeSavedIsNotAnnounced) {
    // The save writes a temporary file and renames it over the real one; failing the rename leaves
    // no player file, and AwardDie has to report that as false.
    fs.failRename = true;
    LogCapture log;
    EXPECT_FALSE(rewards.AwardDie(catalogue->GetDieById("rare0")));
    EXPECT_TRUE(won.empty());
    EXPECT_FALSE(playerData.FileExists());
}

TEST_F(GameRewardsTest, ReadsAuthoredValuesAndRefusesValuesThatDisagreeWithTheCatalogue) {
    ASSERT_TRUE(rewards.ApplyAuthoredValues(nlohmann::json::parse(R"({"winnableRarities":["rare","common"],
        "globalDropRate":40,"onlineRateModifiers":{"global":7,"rarity":3},
        "happyHourRateModifiers":{"global":20,"rarity":9}})")));
    // The list keeps the order of the JSON, Rare before Common, and replaces what the fixture had
    // set.
    EXPECT_EQ(rewards.winnableRarities, (std::vector<const CollectibleRarity*>{
                                            catalogue->FindRarity("rare"), catalogue->FindRarity("common")}));
    EXPECT_EQ(rewards.globalDropRate, 40);
    EXPECT_EQ(rewards.onlineRateModifiers.global, 7);
    EXPECT_EQ(rewards.onlineRateModifiers.rarity, 3);
    EXPECT_EQ(rewards.happyHourRateModifiers.global, 20);
    EXPECT_EQ(rewards.happyHourRateModifiers.rarity, 9);

    const char* refused[] = {
        R"({"winnableRarities":["rare"],"onlineRateModifiers":{"global":0,"rarity":0},
            "happyHourRateModifiers":{"global":0,"rarity":0}})",
        R"({"winnableRarities":["common","default"],"onlineRateModifiers":{"global":0,"rarity":0},
            "happyHourRateModifiers":{"global":0,"rarity":0}})",
        R"({"winnableRarities":["common"],"onlineRateModifiers":{"global":"x","rarity":0},
            "happyHourRateModifiers":{"global":0,"rarity":0}})",
        R"({"winnableRarities":["common"]})",
        R"([])",
    };
    // The first refusal meets the two rarities loaded above. It has to clear them, so that values
    // from an earlier load do not stay in force after a failed one.
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_FALSE(rewards.ApplyAuthoredValues(nlohmann::json::parse(text)));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Rewards data refused"));
        EXPECT_TRUE(rewards.winnableRarities.empty());  // nothing drops rather than something wrong
        EXPECT_EQ(rewards.GetRandomItem(50), nullptr);
    }
}

}  // namespace
}  // namespace sixdice
