/*
 * Checks the news page, the about page and two text helpers behind them, number grouping and word
 * wrapping. The page tests build real pages under the fixture's root and advance frames before
 * reading labels. The news test also goes through a preferences file in a temporary folder,
 * because the release last seen has to survive a restart. The helper tests need no scene and run
 * through tables of cases.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UiTestFixture.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/services/AppServices.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/NumberCulture.h"
#include "support/FileFixtures.h"
#include "ui/info/AboutPage.h"
#include "ui/info/InfoPagesBuilder.h"
#include "ui/info/NewsBlock.h"
#include "ui/info/NewsManager.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {
namespace {

class InfoPagesTest : public UiTest {
protected:
    std::filesystem::path PrefsFile() const { return folder.Path() / "prefs.json"; }
    // Blocks are listed oldest first here; the page is expected to turn that order round.
    NewsRelease Release(int number) const {
        NewsRelease release;
        release.currentNewsRelease = number;
        release.blocks.push_back(
            std::make_shared<const NewsBlock>("Older", "May", "first line\nsecond line"));
        release.blocks.push_back(std::make_shared<const NewsBlock>("Newer", "June", "only line"));
        return release;
    }

    testing::TempFolder folder{"info-pages"};
};

TEST_F(InfoPagesTest, NewerNewsOpensOnceAndTheReleaseSeenIsKept) {
    {
        PrefsStore prefs(FileSystem::Disk(), PrefsFile());
        prefs.SetInt("lastNewsReleaseSeen", 2);
        prefs.Flush();
    }
    // The first pass finds 2 stored, less than release 3, so the page opens and 3 is kept. The
    // second finds 3 and stays closed.
    for (const bool expectOpen : {true, false}) {
        SCOPED_TRACE(expectOpen ? "first start" : "next start");
        PrefsStore prefs(FileSystem::Disk(), PrefsFile());
        NewsScreen news = BuildNewsPage(root, Release(3));
        news.manager->prefs = &prefs;
        Frames(1);
        EXPECT_EQ(news.page->IsShowing(), expectOpen);
        // A second store reads the file afresh, which proves that the number reached the disk and
        // not just the memory of prefs.
        EXPECT_EQ(PrefsStore(FileSystem::Disk(), PrefsFile()).GetInt("lastNewsReleaseSeen", 0), 3);
        // The manager points to this pass's prefs, so the page is taken down before prefs goes out
        // of scope.
        scene.Destroy(*news.entity);
        Frames(1);
    }
}

TEST_F(InfoPagesTest, TheNewsPageListsTheNewestBlockFirstWithItsLines) {
    NewsScreen news = BuildNewsPage(root, Release(1));
    // Keeps the page closed at the start, so the first showing is the Show call below.
    news.manager->openWhenNew = false;
    Frames(1);
    news.page->Show();
    Seconds(0.6);
    news.page->Hide();
    Seconds(0.6);
    // Shown again, the blocks are built afresh, not added to the old ones.
    news.page->Show();
    Frames(1);
    const std::vector<Entity*>& blocks = news.content->Children();
    // Blocks added on top of the first showing's would make four.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->name, "Newer");
    EXPECT_EQ(blocks[1]->name, "Older");
    const auto* older = blocks[1]->GetComponent<NewsBlockManager>();
    EXPECT_EQ(older->date->text, "May");
    EXPECT_EQ(older->content->text, "first line");
    EXPECT_EQ(older->moreLines.at(0)->text, "second line");
    // A line label without text stays in place and is blank.
    EXPECT_EQ(older->moreLines.at(1)->text, "");
}

TEST_F(InfoPagesTest, TheAboutLineTogglesBetweenVersionAndShaderLevelAndTheForumOpensInTheBrowser) {
    HeadlessAppServices services;
    AppServices::SetCurrent(&services);
    AboutScreen about = BuildAboutPage(root, "https://forum.example/sixdice", 35);
    Frames(1);
    const std::string version = "version: " + services.VersionText();
    EXPECT_EQ(about.debugInfo.label->text, version);
    ASSERT_TRUE(TapOn(*about.debugInfo.entity));
    EXPECT_EQ(about.debugInfo.label->text, "shader level: 35");
    // Takes the same step as the tap, and the second step leads back to the version.
    about.about->NextDebugInfo();
    EXPECT_EQ(about.debugInfo.label->text, version);
    about.about->ForumUrl();
    EXPECT_EQ(services.OpenedUrls(), (std::vector<std::string>{"https://forum.example/sixdice"}));
    // services is a local, so the global pointer to it is cleared before it goes away.
    AppServices::SetCurrent(nullptr);
}

TEST(NumberCultureTest, WholeNumbersAreGroupedAsTheCultureSays) {
    struct Case {
        NumberCulture culture;
        long long value;
        const char* expected;
    };
    const NumberCulture dots{'.', "\3"};
    // Each byte is a group's size, counted from the right, and the last one repeats. 12345678
    // splits into 678, then 45, 23 and the remaining 1.
    const NumberCulture indian{',', "\3\2"};
    const Case cases[] = {
        {NumberCulture::Invariant(), 0, "0"},
        {NumberCulture::Invariant(), 999, "999"},
        {NumberCulture::Invariant(), 1234567, "1,234,567"},
        {NumberCulture::Invariant(), -1000, "-1,000"},
        {dots, 1234567, "1.234.567"},
        {indian, 12345678, "1,23,45,678"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.culture.FormatWhole(c.value), c.expected) << c.value;
    }
    // The C locale groups nothing; the counts then read as the invariant culture writes them.
    EXPECT_EQ(NumberCulture::FromLocaleName("C").FormatWhole(12345), "12,345");
    // An unknown locale name gives the same result as "C" instead of failing.
    EXPECT_EQ(NumberCulture::FromLocaleName("xx_NOWHERE.UTF-8").FormatWhole(12345), "12,345");
}

TEST(NewsBlockManagerTest, WrapsWordsIntoWholeLinesOfAtMostTheLettersGiven) {
    struct Case {
        std::string content;
        size_t letters;
        std::vector<std::string> lines;
    };
    // Words are added while they fit. With 20 letters, "Every game you" has 14 and "finish" would
    // make it 21, so a new line starts. A word longer than the limit is not split but gets a line
    // to itself, the one case where a line exceeds the limit. Empty content gives no lines, not
    // one empty line.
    const Case cases[] = {
        {"Every game you finish rolls for a new die",
         20,
         {"Every game you", "finish rolls for a", "new die"}},
        // The authored breaks stay.
        {"Pick the winning\nscore", 40, {"Pick the winning", "score"}},
        {"first line\nsecond line goes on", 12, {"first line", "second line", "goes on"}},
        {"A longwordthatdoesnotfit here", 8, {"A", "longwordthatdoesnotfit", "here"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewsBlockManager::Wrap(c.content, c.letters), c.lines) << c.content;
    }
}

}  // namespace
}  // namespace sixdice
