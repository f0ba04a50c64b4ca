#include "platform/core/PrefsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

using testing::FlakyFileSystem;
using testing::TempFolder;

TEST(PrefsStoreTest, KeepsEachKindUnderItsKeyAcrossARestart) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    {
        PrefsStore prefs(FileSystem::Disk(), file);
        prefs.SetInt("stats.gamesPlayed", 12);
        prefs.SetFloat("settings.volume", 0.75f);
        prefs.SetFloat("settings.whole", 1.0f);
        prefs.SetString("player.name", "Ada \"the\" roller");
        EXPECT_TRUE(prefs.Dirty());
        ASSERT_TRUE(prefs.Flush());
        EXPECT_FALSE(prefs.Dirty());
    }
    PrefsStore prefs(FileSystem::Disk(), file);
    EXPECT_EQ(prefs.GetInt("stats.gamesPlayed"), 12);
    EXPECT_FLOAT_EQ(prefs.GetFloat("settings.volume"), 0.75f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("settings.whole"), 1.0f);
    EXPECT_EQ(prefs.GetString("player.name"), "Ada \"the\" roller");
    // A key read as another kind gives the default, like a missing key.
    EXPECT_EQ(prefs.GetInt("settings.volume", -1), -1);
    EXPECT_EQ(prefs.GetString("missing", "none"), "none");
    prefs.DeleteKey("player.name");
    EXPECT_FALSE(prefs.HasKey("player.name"));
}

TEST(PrefsStoreTest, UnflushedChangesAreNotOnDisk) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    {
        PrefsStore prefs(FileSystem::Disk(), file);
        prefs.SetInt("a", 1);
    }
    EXPECT_FALSE(PrefsStore(FileSystem::Disk(), file).HasKey("a"));
}

TEST(PrefsStoreTest, CorruptFileStartsEmptyAndKeepsACopy) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    for (const char* bad : {"{not json", "[1,2,3]", ""}) {
        { std::ofstream(file) << bad; }
        LogCapture log;
        PrefsStore prefs(FileSystem::Disk(), file);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "unreadable")) << bad;
        auto copy = file;
        copy += ".corrupt";
        EXPECT_EQ(FileSystem::Disk().ReadFile(copy).value_or("?"), bad);
    }
}

TEST(PrefsStoreTest, AFailedSaveLeavesThePreviousFileIntact) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    FlakyFileSystem fs;
    PrefsStore prefs(fs, file);
    prefs.SetInt("a", 1);
    ASSERT_TRUE(prefs.Flush());

    for (bool writeFails : {true, false}) {
        fs.failWrite = writeFails;
        fs.failRename = !writeFails;
        prefs.SetInt("a", 2);
        LogCapture log;
        EXPECT_FALSE(prefs.Flush());
        EXPECT_TRUE(prefs.Dirty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Preferences were not saved"));
        EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("a"), 1);
    }
    fs.failWrite = fs.failRename = false;
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("a"), 2);
}

TEST(DataFolderTest, ResolvesInOrderOfPrecedence) {
    EXPECT_EQ(DataFolder::Resolve("/d", "/x", "/h"), std::filesystem::path("/d"));
    EXPECT_EQ(DataFolder::Resolve("", "/x", "/h"), std::filesystem::path("/x/sixdice"));
    EXPECT_EQ(DataFolder::Resolve(nullptr, nullptr, "/h"), std::filesystem::path("/h/.local/share/sixdice"));
    DataFolder::SetOverride("/override");
    EXPECT_EQ(DataFolder::File("PlayerData.json"), std::filesystem::path("/override/PlayerData.json"));
    DataFolder::ClearOverride();
}

}  // namespace
}  // namespace sixdice
