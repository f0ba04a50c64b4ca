/*
 * Checks how a dice catalogue is searched, counted, parsed from JSON and refused, and then holds
 * the catalogue that the game ships to what the rest of the game needs. The first suite uses small
 * catalogues built in memory or from inline JSON; the second loads the authored data, so an edit
 * to that data can fail it with no code changed. The last test joins the catalogue to the player
 * data and the rewards manager, since the authored reward values name rarities that must exist in
 * it. Log captures let a test check the message as well as the result.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "ProgressionFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/GameRewardsManager.h"
#include "progression/PlayerDataInterface.h"

namespace sixdice {
namespace {

using testing::MakeCatalogue;

TEST(DiceCollectionTest, LooksUpDiceByIndexAndById) {
    const auto catalogue = MakeCatalogue(2, 1, 1);
    const int count = static_cast<int>(catalogue->collectibleDice.size());
    EXPECT_EQ(&catalogue->GetDie(0), catalogue->collectibleDice[0]);
    EXPECT_EQ(catalogue->GetDie(count - 1).id, "epic0");
    // An index equal to the size is one past the end, and it yields the default die instead of
    // failing.
    EXPECT_EQ(&catalogue->GetDie(count), catalogue->defaultDie);

    EXPECT_TRUE(catalogue->HasDieById("rare0"));
    EXPECT_FALSE(catalogue->HasDieById("Rare0"));  // ids compare exactly
    EXPECT_EQ(catalogue->GetDieById("common1").name, "Die common1");

    LogCapture log;
    // The lookup returns a reference and so cannot answer with null: an unknown id gives the first
    // die in the list and a warning. Callers that must tell the two apart ask HasDieById first.
    EXPECT_EQ(&catalogue->GetDieById("missing"), catalogue->collectibleDice[0]);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Collectible Die not found in DiceCollection: missing"));
}

TEST(DiceCollectionTest, CountsOnlyWinnableDice) {
    // 3 common, 2 rare and 1 epic make 6; the default die is in the catalogue but is not counted.
    EXPECT_EQ(MakeCatalogue(3, 2, 1)->GetWinnableDieCount(), 6);
    EXPECT_EQ(MakeCatalogue(0, 0, 0)->GetWinnableDieCount(), 0);
    // The default die's collection entry carries -1 where a won die carries its count.
    EXPECT_EQ(MakeCatalogue(0, 0, 0)->DefaultPlayerCollectedDie(), PlayerCollectedDie("default", -1));
}

TEST(DiceCollectionTest, ReadsLooksFromJson) {
    const auto rarities = nlohmann::json::parse(R"({"rarities":[
        {"name":"plain","type":"Unwinnable","rarity":0},
        {"name":"c","type":"Common","rarity":100,"color":"#102030"}]})");
    const auto dice = nlohmann::json::parse(R"({"defaultDie":"p","dice":[
        {"id":"p","name":"Plain","rarity":"plain"},
        {"id":"m","name":"Marble","rarity":"c","mesh":{"cornerRadius":0.05},"material":{"bodyColor":"#FF000080","patternScale":3,
         "secondaryColor":"#00FF00","pattern":"marbled","pipColor":"#0000FF","gloss":1,"metal":0.25,
         "emissionColor":"#FFFFFF","emission":0.5}}]})");
    const auto catalogue = DiceCollection::FromJson(rarities, dice);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->defaultDie->id, "p");
    const CollectibleDie& marble = catalogue->GetDieById("m");
    EXPECT_EQ(marble.name, "Marble");
    EXPECT_EQ(marble.rarity, catalogue->FindRarity("c"));
    EXPECT_EQ(marble.rarity->color, (Color32{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_FLOAT_EQ(marble.mesh.cornerRadius, 0.05f);
    // The mesh in the JSON gives only cornerRadius, so pipRadius has to keep the value that a
    // default DieShape has.
    EXPECT_FLOAT_EQ(marble.mesh.pipRadius, DieShape{}.pipRadius);
    EXPECT_FLOAT_EQ(marble.material.patternScale, 3.0f);
    // With eight hex digits the last pair is the alpha, here 0x80 = 128. Six digits, as in the
    // next colour, leave the alpha at 255.
    EXPECT_EQ(marble.material.bodyColor, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(marble.material.secondaryColor, (Color32{0, 255, 0, 255}));
    EXPECT_EQ(marble.material.pattern, DieBodyPattern::Marbled);
    EXPECT_EQ(marble.material.pipColor, (Color32{0, 0, 255, 255}));
    EXPECT_FLOAT_EQ(marble.material.gloss, 1.0f);
    EXPECT_FLOAT_EQ(marble.material.metal, 0.25f);
    EXPECT_FLOAT_EQ(marble.material.emission, 0.5f);
    // A solid die's second colour is its body colour.
    EXPECT_EQ(catalogue->defaultDie->material.secondaryColor, catalogue->defaultDie->material.bodyColor);
}

TEST(DiceCollectionTest, RefusesACatalogueTheGameCannotPlayWith) {
    const auto rarities = nlohmann::json::parse(R"({"rarities":[
        {"name":"plain","type":"Unwinnable","rarity":0},{"name":"c","type":"Common","rarity":100}]})");
    // The label says which rule a case is about and is printed if the case fails. The loop asks
    // only for a null result and the common refusal text, whichever rule is met first.
    const std::pair<const char*, const char*> cases[] = {
        {"no dice", R"({"defaultDie":"p","dice":[]})"},
        {"default die not listed", R"({"defaultDie":"q","dice":[{"id":"p","name":"P","rarity":"plain"}]})"},
        {"winnable default die", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"c"}]})"},
        {"id twice", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"plain"},
                        {"id":"p","name":"Q","rarity":"c"}]})"},
        {"name twice", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"plain"},
                          {"id":"q","name":"P","rarity":"c"}]})"},
        {"unknown rarity", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"gold"}]})"},
        {"bad colour", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"plain",
                         "material":{"pipColor":"red"}}]})"},
        {"gloss out of range", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"plain",
                                 "material":{"gloss":2}}]})"},
        {"corners past half the edge", R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"plain",
                                         "mesh":{"cornerRadius":0.6}}]})"},
        {"mesh by name",
         R"({"defaultDie":"p","dice":[{"id":"p","name":"P","rarity":"plain","mesh":"cube"}]})"},
        {"id not a string", R"({"defaultDie":"p","dice":[{"id":7,"name":"P","rarity":"plain"}]})"},
    };
    for (const auto& [name, dice] : cases) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(DiceCollection::FromJson(rarities, nlohmann::json::parse(dice)), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Dice catalogue refused"));
    }
    // These are values that a careless conversion would let through or distort:
    // 18446744073709551615 is 2^64 - 1 and turns into -1 as a signed number, and 4294967296 is
    // 2^32 and turns into 0 when cut to 32 bits, which is a legal threshold. The range therefore
    // has to be checked before the number is narrowed to int.
    for (const char* threshold : {"18446744073709551615", "-1", "4294967296"}) {
        SCOPED_TRACE(threshold);
        LogCapture log;
        // The threshold is pasted in without quotes so that the parser sees a number and the range
        // check, not a type check, is what refuses it.
        const auto wide =
            nlohmann::json::parse(std::string(R"({"rarities":[{"name":"plain","type":"Unwinnable",)") +
                                  R"("rarity":0},{"name":"c","type":"Common","rarity":)" + threshold + "}]}");
        EXPECT_EQ(DiceCollection::FromJson(wide, nlohmann::json::parse(R"({"defaultDie":"p","dice":[
                      {"id":"p","name":"P","rarity":"plain"}]})")),
                  nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "must be a whole number from 0 to 2147483647"));
    }
    LogCapture log;
    EXPECT_EQ(DiceCollection::FromJson(
                  nlohmann::json::parse(R"({"rarities":[{"name":"x","type":"Gold","rarity":1}]})"),
                  nlohmann::json::parse(R"({"defaultDie":"p","dice":[]})")),
              nullptr);
}

TEST(DiceCollectionTest, ColoursReadFromHex) {
    EXPECT_EQ(Color32::FromHex("#0a0B0c"), (Color32{10, 11, 12, 255}));
    EXPECT_EQ(Color32::FromHex("#01020304"), (Color32{1, 2, 3, 4}));
    // Rejected forms include five or seven digits, a missing # and a letter beyond F. Upper and
    // lower case digits may be mixed, as the first colour above shows.
    for (const char* bad : {"", "#12345", "123456", "#12345G", "#1234567"}) {
        EXPECT_FALSE(Color32::FromHex(bad).has_value()) << bad;
    }
}

// The authored catalogue is the game's: it must hold what the reward roll and the screens rely on.
TEST(AuthoredCatalogueTest, HoldsTheDefaultDieFirstAndDistinctCollectibleDice) {
    // The capture has to exist before the load, because the load itself is where a bad catalogue
    // would be logged.
    LogCapture log;
    const auto catalogue = DiceCollection::LoadAuthored();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_FALSE(catalogue->collectibleDice.empty());
    // An unknown id falls back to the first die in the list, while an index out of range falls
    // back to defaultDie. Only with the default die in front do both fallbacks give the same die.
    EXPECT_EQ(catalogue->collectibleDice.front(), catalogue->defaultDie);
    EXPECT_EQ(catalogue->defaultDie->rarity->type, CollectibleRarityType::Unwinnable);
    EXPECT_EQ(catalogue->defaultDie->rarity->rarity, 0);
    // A lower bound, so that dice can be added to the catalogue without touching this test.
    EXPECT_GE(catalogue->GetWinnableDieCount(), 15);

    std::map<CollectibleRarityType, int> perRarity;
    std::set<std::string> ids, names;
    // The key is red, green and blue of the body followed by those of the pips. Alpha, pattern,
    // second colour and gloss are left out, so two dice that differ only in those count as looking
    // alike.
    std::set<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>>
        bodyAndPips;
    for (const CollectibleDie* die : catalogue->collectibleDice) {
        ++perRarity[die->rarity->type];
        // insert() reports in second whether the element was new, so a repeated id, name or colour
        // pair fails at the die that repeats it.
        EXPECT_TRUE(ids.insert(die->id).second) << die->id;
        EXPECT_TRUE(names.insert(die->name).second) << die->name;
        const DieMaterial& m = die->material;
        EXPECT_TRUE(bodyAndPips
                        .insert({m.bodyColor.r, m.bodyColor.g, m.bodyColor.b, m.pipColor.r, m.pipColor.g,
                                 m.pipColor.b})
                        .second)
            << die->id << " looks like another die";
        EXPECT_NE(m.bodyColor, m.pipColor) << die->id << " would hide its pips";
    }
    EXPECT_EQ(perRarity[CollectibleRarityType::Unwinnable], 1);
    EXPECT_GT(perRarity[CollectibleRarityType::Common], 0);
    EXPECT_GT(perRarity[CollectibleRarityType::Rare], 0);
    EXPECT_GT(perRarity[CollectibleRarityType::Epic], 0);

    const CollectibleRarity* common = catalogue->FindRarity("common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->rarity, 100);
}

TEST(AuthoredCatalogueTest, AMissingCatalogueLeavesThePlainDie) {
    // The asset folder is pointed at an empty directory for one load. The variable belongs to the
    // whole process, so it is unset before the first expectation and cannot leak into later tests.
    testing::TempFolder empty;
    ::setenv("SIXDICE_ASSETS", empty.Path().c_str(), 1);
    LogCapture log;
    const auto catalogue = DiceCollection::LoadAuthored();
    ::unsetenv("SIXDICE_ASSETS");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Playing with the plain die only"));
    ASSERT_EQ(catalogue->collectibleDice.size(), 1u);
    // This second load runs with the variable unset and reads the authored catalogue. The
    // stand-alone plain die must share its default die's id, or a saved record that names the
    // default die would not match it.
    EXPECT_EQ(catalogue->defaultDie->id, DiceCollection::LoadAuthored()->defaultDie->id);
    EXPECT_EQ(catalogue->GetWinnableDieCount(), 0);
}

TEST(AuthoredCatalogueTest, RewardValuesAgreeWithTheCatalogue) {
    const auto catalogue = DiceCollection::LoadAuthored();
    NullAnalyticsSink sink;
    AnalyticsService analytics(sink);
    testing::TempFolder folder;
    // Each object from here on is handed ones declared above it, so the order of these
    // declarations cannot be changed freely.
    PlayerDataInterface playerData(*catalogue, analytics, FileSystem::Disk(), folder.Path());
    Random random;
    GameRewardsManager rewards(playerData, *catalogue, random);
    LogCapture log;
    // This call fills the rarities and rates that the rest of the test reads, hence the assertion
    // that stops the test if it fails.
    ASSERT_TRUE(rewards.LoadAuthoredValues());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(rewards.globalDropRate, 50);
    ASSERT_EQ(rewards.winnableRarities.size(), 3u);
    std::set<CollectibleRarityType> types;
    for (const CollectibleRarity* rarity : rewards.winnableRarities) {
        types.insert(rarity->type);
        // A winnable rarity without dice would not fail at run time: the roll would quietly pass
        // to the next more common rarity and distort the odds.
        EXPECT_FALSE(rewards.WinnableDiceByRarity(*rarity).empty()) << rarity->name;
    }
    EXPECT_EQ(types,
              (std::set<CollectibleRarityType>{CollectibleRarityType::Common, CollectibleRarityType::Rare,
                                               CollectibleRarityType::Epic}));
    // Multiplayer games are worth more than games against the computer, happy hour more still.
    EXPECT_GT(rewards.onlineRateModifiers.global, 0);
    // Modifiers are subtracted from the rolls, and low rolls are the good ones, so a larger
    // modifier means more drops and rarer dice. Equal values pass here.
    EXPECT_GE(rewards.happyHourRateModifiers.global, rewards.onlineRateModifiers.global);
    EXPECT_GE(rewards.happyHourRateModifiers.rarity, rewards.onlineRateModifiers.rarity);
}

}  // namespace
}  // namespace sixdice
