/*
 * Runs finished games and stored counters through to the text on the statistics page.
 * PlayerStatsHandler takes a result and writes the counters to PrefsStore one frame later, and
 * StatsController turns them into label text. Both components live in one scene over the same
 * store, so a test has to tick the scene before it looks at what a game changed.
 */
#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/Constants.h"
#include "progression/PlayerStatsHandler.h"
#include "progression/StatsController.h"

namespace sixdice {
namespace {

using Keys = Constants::PLAYER_PREFS;

// Six winnable dice: common0..2, rare0..1, epic0.
class StatisticsTest : public testing::PlayerDataFixture {
protected:
    StatisticsTest() {
        Entity& labels = scene.CreateEntity("labels");
        // The loop goes over the addresses of the page's label pointers, so one body creates and
        // links all ten.
        for (ui2d::TextLabel** slot :
             {&page.allGamesPlayedText, &page.allGamesWonText, &page.allWinPercentangeText,
              &page.quickGamesPlayedText, &page.quickGamesWonText, &page.quickWinPercentangeText,
              &page.customGamesPlayedText, &page.customGamesWonText, &page.customWinPercentangeText,
              &page.collectibleDiceFoundText}) {
            *slot = &labels.AddComponent<ui2d::TextLabel>();
        }
        // This tick comes after the labels are linked, so the page can fill them.
        // AFreshInstallShowsZeros reads them without asking for an update.
        scene.Tick();
    }

    // The handler waits for the next frame before it counts.
    void FinishGame(bool didWin, const GameOptions& options) {
        if (didWin) {
            handler.GameWon(std::any(options));
        } else {
            handler.GameLost(std::any(options));
        }
        scene.Tick();
    }

    // The store and clock are declared before the scene, whose components use them, so the scene
    // is destroyed first.
    PrefsStore prefs{FileSystem::Disk(), folder.Path() / "prefs.json"};
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock, 1};
    StatsController& page =
        scene.CreateEntity("stats").AddComponent<StatsController>(prefs, playerData, *catalogue);
    PlayerStatsHandler& handler = scene.CreateEntity("handler").AddComponent<PlayerStatsHandler>(prefs);
};

TEST_F(StatisticsTest, AFreshInstallShowsZeros) {
    EXPECT_EQ(StatsController::main, &page);
    for (const ui2d::TextLabel* label :
         {page.allGamesPlayedText, page.allGamesWonText, page.quickGamesPlayedText, page.quickGamesWonText,
          page.customGamesPlayedText, page.customGamesWonText}) {
        EXPECT_EQ(label->text, "0");
    }
    // With no games played the percentage must be 0%, not the result of dividing by zero.
    for (const ui2d::TextLabel* label :
         {page.allWinPercentangeText, page.quickWinPercentangeText, page.customWinPercentangeText}) {
        EXPECT_EQ(label->text, "0%");
    }
    EXPECT_EQ(page.collectibleDiceFoundText->text, "0 out of 6");
}

TEST_F(StatisticsTest, ShowsCountsAndRoundedPercentages) {
    // Quick games are 2 of 3, about 66.7, shown as 67%. Custom games are 1 of 1,234, below half a
    // percent, shown as 0%. The totals add both kinds: 3 + 1234 = 1,237 played and 2 + 1 = 3 won.
    prefs.SetInt(Keys::GAMES_PLAYED, 3);
    prefs.SetInt(Keys::GAMES_WON, 2);
    prefs.SetInt(Keys::CUSTOM_GAMES_PLAYED, 1234);
    prefs.SetInt(Keys::CUSTOM_GAMES_WON, 1);
    page.UpdateStats();
    EXPECT_EQ(page.quickWinPercentangeText->text, "67%");
    EXPECT_EQ(page.customGamesPlayedText->text, "1,234");
    EXPECT_EQ(page.customWinPercentangeText->text, "0%");
    EXPECT_EQ(page.allGamesPlayedText->text, "1,237");
    EXPECT_EQ(page.allGamesWonText->text, "3");
    EXPECT_EQ(StatsController::FormatCount(1234567), "1,234,567");
    // The sign must not count as a digit, or a separator could end up in the wrong place.
    EXPECT_EQ(StatsController::FormatCount(-1000), "-1,000");
    EXPECT_EQ(StatsController::FormatPercent(1.0f), "100%");
    // 0.125 is exact in binary, so 12.5 is a true tie and tests the rounding rule.
    EXPECT_EQ(StatsController::FormatPercent(0.125f), "13%");  // halves round away from zero
}

TEST_F(StatisticsTest, CountsOnlyGamesAgainstTheComputer) {
    const GameOptions custom = GameOptions::CustomGame(3000, FirstTurn::Opponent, 500, 1);
    struct Case {
        const char* name;
        bool didWin;
        GameOptions options;
        int quickPlayed, quickWon, customPlayed, customWon;
    };
    // The expected numbers are running totals over one store, so the order of the rows matters.
    // After the fourth row they stay at 2, 1, 2, 1, because the last three modes must not count.
    const Case cases[] = {
        {"quick game won", true, GameOptions::QuickGame(), 1, 1, 0, 0},
        {"quick game lost", false, GameOptions::QuickGame(), 2, 1, 0, 0},
        {"custom game won", true, custom, 2, 1, 1, 1},
        {"custom game lost", false, custom, 2, 1, 2, 1},
        {"split screen", true, GameOptions::SplitScreen(), 2, 1, 2, 1},
        {"LAN", true, GameOptions::LAN(), 2, 1, 2, 1},
        {"internet", false, GameOptions::Multiplayer(1), 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishGame(c.didWin, c.options);
        EXPECT_EQ(prefs.GetInt(Keys::GAMES_PLAYED), c.quickPlayed);
        EXPECT_EQ(prefs.GetInt(Keys::GAMES_WON), c.quickWon);
        EXPECT_EQ(prefs.GetInt(Keys::CUSTOM_GAMES_PLAYED), c.customPlayed);
        EXPECT_EQ(prefs.GetInt(Keys::CUSTOM_GAMES_WON), c.customWon);
        // The test does not call UpdateStats, so matching labels show that counting a game also
        // refreshes the page. After the fourth row they read 4 played and 2 won.
        EXPECT_EQ(page.allGamesPlayedText->text, std::to_string(c.quickPlayed + c.customPlayed));
        EXPECT_EQ(page.allGamesWonText->text, std::to_string(c.quickWon + c.customWon));
    }
    // Flushed at once, not at the next quit.
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), prefs.FilePath()).GetInt(Keys::CUSTOM_GAMES_PLAYED), 2);
}

TEST_F(StatisticsTest, CountsAfterOneFrame) {
    handler.GameWon(std::any(GameOptions::QuickGame()));
    EXPECT_FALSE(prefs.HasKey(Keys::GAMES_PLAYED));
    // The count waits as a running task, which must be gone once the tick has done the work.
    EXPECT_EQ(handler.RunningTaskCount(), 1u);
    scene.Tick();
    EXPECT_EQ(prefs.GetInt(Keys::GAMES_PLAYED), 1);
    EXPECT_EQ(handler.RunningTaskCount(), 0u);
}

TEST_F(StatisticsTest, OptionsOfAnotherTypeAreRefused) {
    LogCapture log;
    // The any holds an int instead of GameOptions. The tick gives a delayed count its chance to
    // happen, so the missing key proves there was none.
    handler.GameWon(std::any(42));
    scene.Tick();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the game was not counted"));
    EXPECT_FALSE(prefs.HasKey(Keys::GAMES_PLAYED));
}

TEST_F(StatisticsTest, EachDifferentDieFoundCountsOnce) {
    // Three copies of common1 count as one find, so the page shows 2 and not 4.
    Own({{"rare0", 1}, {"common1", 3}});
    page.UpdateCollectibleDiceStats();
    EXPECT_EQ(page.collectibleDiceFoundText->text, "2 out of 6");
}

TEST_F(StatisticsTest, ResetDeletesTheCountersAndShowsZerosAtOnce) {
    FinishGame(true, GameOptions::QuickGame());
    FinishGame(true, GameOptions::CustomGame(2000, FirstTurn::Player, 0, 0));
    // This key is not one of the counters, so it shows that the reset leaves other preferences
    // alone.
    prefs.SetInt(Keys::KOMI, 1);
    page.ResetStats();
    for (const std::string_view key :
         {Keys::GAMES_PLAYED, Keys::GAMES_WON, Keys::CUSTOM_GAMES_PLAYED, Keys::CUSTOM_GAMES_WON}) {
        // The keys must be gone, not set to zero, as on a fresh install.
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }
    EXPECT_TRUE(prefs.HasKey(Keys::KOMI));
    EXPECT_EQ(page.allGamesPlayedText->text, "0");
    EXPECT_EQ(page.allWinPercentangeText->text, "0%");
}

TEST_F(StatisticsTest, UnlinkedLabelsAreSkipped) {
    // A null label must neither crash the update nor keep the linked ones from being filled.
    page.quickGamesWonText = nullptr;
    page.collectibleDiceFoundText = nullptr;
    prefs.SetInt(Keys::GAMES_PLAYED, 4);
    page.UpdateStats();
    EXPECT_EQ(page.quickGamesPlayedText->text, "4");
}

TEST(PlayerPrefsKeysTest, KeysAreTheStoredNames) {
    // Saved preferences are looked up by these exact strings, so changing one would leave players'
    // existing values unread.
    EXPECT_EQ(Keys::GAMES_PLAYED, "singlePlayer.gamesPlayed");
    EXPECT_EQ(Keys::VOLUME_SOUNDEFFECTS, "volume.soundEffects");
    EXPECT_EQ(Keys::LAST_NEWS_RELEASE_SEEN, "lastNewsReleaseSeen");
    EXPECT_EQ(Keys::PLAYER_TOKENS, "playerTokens");
}

}  // namespace
}  // namespace sixdice
