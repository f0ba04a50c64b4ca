/*
 * Tests how finished games are kept on disk and how they are shown for review. The archive tests
 * save small made-up records and load them back, with one file damaged or with a folder that
 * cannot be created. The page tests hand records straight to the controller, run one frame so the
 * expert table is solved and the review made, and compare the chart and the decision lines with a
 * review worked out separately.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestFixture.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"
#include "rules/Coach.h"
#include "rules/ExpertTables.h"
#include "support/FileFixtures.h"
#include "ui/coach/ReviewArchive.h"
#include "ui/coach/ReviewPage.h"
#include "ui/coach/WinChanceChart.h"

namespace sixdice {
namespace {

// Makes a game in which the sides take turns, Player first, and play the same throws. The number
// of turns is the only difference between two such games, so the archive test uses it to tell them
// apart.
GameRecord Game(int turns) {
    GameRecord record;
    record.winningScore = 1000;
    for (int t = 0; t < turns; ++t) {
        const PlayerType side = t % 2 == 0 ? PlayerType::Player : PlayerType::Opponent;
        // A 1 kept and thrown on, then a bust: nobody banks.
        record.turns.push_back({side, {{{1, 2, 3, 4, 6, 6}, 1U, false}, {{2, 2, 3, 4, 6}, 0U, false}}});
    }
    return record;
}

TEST(ReviewArchiveTest, KeepsTheLastTwentyGamesNewestFirstAndSkipsABrokenOne) {
    testing::TempFolder folder("reviews");
    ReviewArchive archive(folder.Path());
    for (int turns = 1; turns <= 22; ++turns) {
        ASSERT_TRUE(archive.Keep(Game(turns)));
    }
    std::vector<GameRecord> kept = archive.Load();
    ASSERT_EQ(kept.size(), ReviewArchive::LIMIT);
    // Of games 1 to 22 the twenty newest remain, 22 down to 3; games 1 and 2 have been dropped.
    EXPECT_EQ(kept.front().turns.size(), 22U);
    EXPECT_EQ(kept.back().turns.size(), 3U);

    // The newest file damaged: it is skipped, with its name logged, and the rest still load.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        files.push_back(entry.path());
    }
    // Directory order is not fixed. Sorting puts the newest game last, because the file names sort
    // in the order the games were kept.
    std::sort(files.begin(), files.end());
    std::string text = *FileSystem::Disk().ReadFile(files.back());
    // The text searched for is 6 characters long, so an offset of 7 skips it and one separator and
    // changes the character after that.
    text[text.find("turn 0") + 7] = '5';
    std::filesystem::remove(files.back());
    ASSERT_TRUE(FileSystem::Disk().WriteFileDurable(files.back(), text));
    LogCapture log;
    kept = archive.Load();
    // 19 games remain, with the one of 21 turns now first: a damaged file costs its own game and
    // does not bring back a dropped one.
    EXPECT_EQ(kept.size(), ReviewArchive::LIMIT - 1);
    EXPECT_EQ(kept.front().turns.size(), 21U);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Skipping the game record " + files.back().string()));
}

TEST(ReviewArchiveTest, AFolderThatCannotBeMadeKeepsNothingAndSaysSo) {
    testing::TempFolder folder("reviews");
    // A plain file stands where the parent folder would have to be, so creating the archive's
    // folder is bound to fail.
    ASSERT_TRUE(FileSystem::Disk().WriteFileDurable(folder.Path() / "file", "x"));
    ReviewArchive archive(folder.Path() / "file" / "reviews");
    LogCapture log;
    EXPECT_FALSE(archive.Keep(Game(1)));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot keep the game's record"));
    EXPECT_TRUE(archive.Load().empty());
}

// Tables solved at once, so one frame finds them ready.
class ReviewPageTest : public UiTest {
protected:
    ReviewPageTest() : screen(BuildReviewPage(root)) {
        ExpertTables::SetSolveMode(BackgroundJob::Mode::Inline);
    }
    // The solve mode is shared by the whole program, so it is put back for the tests that run
    // after this one.
    ~ReviewPageTest() override { ExpertTables::SetSolveMode(BackgroundJob::DefaultMode()); }
    ReviewScreen screen;
};

// The page shows the review of the game on show once the table is ready: its chances on the chart and
// its costliest decisions in words; Older and Newer step through the games.
TEST_F(ReviewPageTest, ShowsEachGamesChartAndCostliestDecisions) {
    ReviewPageController& page = *screen.controller;
    page.ShowRecords({});
    Frames(1);
    EXPECT_EQ(page.summary->text, ReviewPageController::NO_GAMES_TEXT);

    GameRecord costly = Game(4);
    costly.turns[1].throws[0].bank = true;  // banks 100 at once
    // A banked turn ends there, so the bust throw that Game added has to go.
    costly.turns[1].throws.pop_back();
    // Newest first: the three-turn game is shown at once, and the costly one is reached with
    // Older.
    page.ShowRecords({Game(3), costly});
    EXPECT_EQ(page.summary->text, ReviewPageController::WAITING_TEXT);
    EXPECT_FALSE(page.newer.entity->ActiveSelf());
    EXPECT_TRUE(page.older.entity->ActiveSelf());
    Frames(1);
    ASSERT_TRUE(page.Shown().has_value());
    // One chance for each turn: 3 here, and 4 for the costly game below.
    EXPECT_EQ(page.chart->chances.size(), 3U);

    page.ShowOlder();
    EXPECT_TRUE(page.newer.entity->ActiveSelf());
    EXPECT_FALSE(page.older.entity->ActiveSelf());
    Frames(1);
    ASSERT_TRUE(page.Shown().has_value());
    // Works out the same review without the page, with the table for the 1000 points these games
    // are played to.
    const GameReview expected = ReviewGame(costly, Coach(ExpertTables::For({1000, 0})));
    EXPECT_EQ(page.Shown()->ToJson(), expected.ToJson());
    // Has to hold before costliest[0] is read below; on an empty list that read would be
    // undefined.
    ASSERT_FALSE(expected.costliest.empty());
    EXPECT_EQ(page.chart->chances.size(), 4U);
    // Searching backwards from position 0 can only match at the start, so this checks a prefix.
    // Index 1 is shown as Turn 2, and the Opponent as Computer.
    EXPECT_EQ(page.decisionLines[0]->text.rfind("Turn 2, Computer: keep 1, bank", 0), 0U)
        << page.decisionLines[0]->text;
    EXPECT_EQ(page.decisionLines[1]->text, "The expert: " + expected.costliest[0].expert);
}

}  // namespace
}  // namespace sixdice
