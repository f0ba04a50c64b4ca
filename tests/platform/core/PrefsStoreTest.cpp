/*
 * Tests a preference store kept in a JSON file: changes gather in memory, Dirty tells that some
 * are waiting, and Flush or Update writes them over what the file holds at that moment. A fresh
 * store opened on the same path reads results back, which shows what reached the disk and not what
 * the first store remembers. FlakyFileSystem makes a write or a rename fail on demand, and
 * LogCapture lets a test check the messages. The last test covers how the data folder is chosen.
 */
#include "platform/core/PrefsStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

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
        // A whole number is the case where a float could lose its kind, if it were written as 1
        // and not as 1.0.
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
        // The store goes out of scope with this change still waiting, and its destruction must not
        // save it.
        prefs.SetInt("a", 1);
    }
    EXPECT_FALSE(PrefsStore(FileSystem::Disk(), file).HasKey("a"));
}

TEST(PrefsStoreTest, CorruptFileStartsEmptyAndKeepsACopy) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    // Broken syntax and valid JSON whose top level is not an object are handled alike.
    for (const char* bad : {"{not json", "[1,2,3]", ""}) {
        { std::ofstream(file) << bad; }
        // The capture has to exist before the store, because the file is read, and the error
        // logged, while the store is constructed.
        LogCapture log;
        PrefsStore prefs(FileSystem::Disk(), file);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "unreadable")) << bad;
        auto copy = file;
        copy += ".corrupt";
        // A missing copy reads as "?", which is none of the bad texts. Each round expects its own
        // text, so a later copy must replace the one from the round before.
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

    // A save can fail at the write or at the rename that follows it. The first round breaks only
    // the write, the second only the rename, and the file must still hold 1 after both.
    for (bool writeFails : {true, false}) {
        fs.failWrite = writeFails;
        fs.failRename = !writeFails;
        prefs.SetInt("a", 2);
        LogCapture log;
        EXPECT_FALSE(prefs.Flush());
        EXPECT_TRUE(prefs.Dirty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Preferences were not saved"));
        // Read through the real disk and a new store, since `prefs` itself already answers 2.
        EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("a"), 1);
    }
    fs.failWrite = fs.failRename = false;
    // No new Set is needed: the change to 2 stayed pending through both failures, and this flush
    // carries it to the file.
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("a"), 2);
}

// Settings applied again at every start store what the file holds: no write, so a failing disk goes
// unnoticed; a real change, and a store whose file could not be read, are written.
TEST(PrefsStoreTest, AStoreTheFileAlreadyHoldsIsNotWrittenAgain) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    FlakyFileSystem fs;
    {
        PrefsStore prefs(fs, file);
        prefs.SetInt("settings.shadows", 1);
        prefs.SetFloat("settings.volume", 0.5f);
        ASSERT_TRUE(prefs.Flush());
    }
    PrefsStore prefs(fs, file);
    // With writes failing from here on, a Flush that returns true proves that it did not try to
    // write.
    fs.failWrite = true;
    prefs.SetInt("settings.shadows", 1);
    prefs.SetFloat("settings.volume", 0.5f);
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_TRUE(prefs.Flush()) << "nothing changed, so nothing was written";

    const std::vector<std::function<void()>> changes{
        [&] { prefs.SetInt("settings.shadows", 0); },
        [&] { prefs.SetInt("settings.volume", 0); },  // the same number as another kind
        [&] { prefs.SetString("player.name", "Ada"); },
    };
    // No flush in this loop succeeds, so the changes pile up in `prefs` while the file keeps its
    // first values.
    for (const auto& change : changes) {
        change();
        LogCapture log;
        EXPECT_FALSE(prefs.Flush()) << "a change is written, and this disk fails";
        EXPECT_TRUE(prefs.Dirty());
    }

    { std::ofstream(file) << "{not json"; }
    LogCapture log;
    PrefsStore fromBroken(fs, file);
    // Writes still fail, so the false result shows that a write was tried although no key was set
    // on this store.
    EXPECT_FALSE(fromBroken.Flush()) << "a broken file is replaced on the first flush";
}

// Whatever a caller stores, the next flush succeeds and a restart reads the same back.
TEST(PrefsStoreTest, NothingACallerStoresStopsTheNextFlush) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    {
        PrefsStore prefs(FileSystem::Disk(), file);
        LogCapture log;
        // The bytes ff and fe occur nowhere in valid UTF-8, and each is replaced by U+FFFD, which
        // is ef bf bd in UTF-8. The literal is split because a hex escape takes in every hex digit
        // that follows, so the final `a` would become part of the escape.
        prefs.SetString("player.name",
                        "Ad\xff\xfe"
                        "a");
        // c3 opens a two-byte sequence that `k` cannot continue, so here the key is malformed and
        // not the value.
        prefs.SetString("bad\xc3key", "fine");
        prefs.SetFloat("settings.volume", 0.5f);
        // A value that is not finite is refused and not stored, so the 0.5 set before it survives.
        // The NaN below has no earlier value, so its key never comes into being.
        prefs.SetFloat("settings.volume", std::numeric_limits<float>::infinity());
        prefs.SetFloat("settings.nan", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(prefs.GetString("player.name"),
                  "Ad\xef\xbf\xbd\xef\xbf\xbd"
                  "a");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not UTF-8"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a finite number"));
        ASSERT_TRUE(prefs.Flush());
    }
    PrefsStore prefs(FileSystem::Disk(), file);
    EXPECT_EQ(prefs.GetString("player.name"),
              "Ad\xef\xbf\xbd\xef\xbf\xbd"
              "a");
    EXPECT_FLOAT_EQ(prefs.GetFloat("settings.volume"), 0.5f);
    EXPECT_FALSE(prefs.HasKey("settings.nan"));
}

// Values another version wrote, or a person typed, that fit no kind of ours survive a save untouched.
TEST(PrefsStoreTest, ValuesOfNoKindOfOursSurviveASaveAndLoad) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    // `big` is 2^64 - 1 and `low` is -2^63, both outside the range of an int. `huge` is far above
    // the largest float, about 3.4e38. `list` and `yes` are neither numbers nor strings.
    const std::string kept =
        R"({"big":18446744073709551615,"huge":1e300,"low":-9223372036854775808,"list":[1,"a"],"yes":true})";
    { std::ofstream(file) << kept; }
    {
        LogCapture log;
        PrefsStore prefs(FileSystem::Disk(), file);
        for (const char* key : {"big", "huge", "low", "list", "yes"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(prefs.HasKey(key));
            // HasKey is true but a typed read gives the default 7: the value is kept without being
            // converted or clamped.
            EXPECT_EQ(prefs.GetInt(key, 7), 7);
            EXPECT_FLOAT_EQ(prefs.GetFloat(key, 7.0f), 7.0f);
        }
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "kept as it is"));
        prefs.SetInt("stats.gamesPlayed", 1);
        // Storing under such a key does replace its value, which is why `yes` is left out of the
        // comparison loop below and must read 1.
        prefs.SetInt("yes", 1);
        ASSERT_TRUE(prefs.Flush());
    }
    const nlohmann::json saved = nlohmann::json::parse(testing::ReadText(file));
    const nlohmann::json before = nlohmann::json::parse(kept);
    for (const char* key : {"big", "huge", "low", "list"}) {
        EXPECT_EQ(saved[key], before[key]) << key;
    }
    // A detour through a double would round this to 2^64, and the JSON comparison above could
    // still call the two equal, so the exact integer is checked as well.
    EXPECT_EQ(saved["big"].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_EQ(saved["yes"], 1);
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("stats.gamesPlayed"), 1);
}

// Two copies of the game on one folder: each flush writes its own changes over what the file holds
// then, so neither copy's keys are lost, and a deletion reaches a key only the other copy stored.
TEST(PrefsStoreTest, TwoStoresOnOneFileKeepEachOthersChanges) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    // Both stores open before the file exists, so neither has loaded anything of the other's.
    PrefsStore first(FileSystem::Disk(), file);
    PrefsStore second(FileSystem::Disk(), file);
    first.SetInt("settings.shadows", 0);
    second.SetInt("lastNewsReleaseSeen", 4);
    second.SetString("player.name", "Ada");
    ASSERT_TRUE(first.Flush());
    // `second` knows nothing of settings.shadows, so writing only its own view would drop the key
    // that `first` has just saved. The default of 1 in the read below would expose that loss.
    ASSERT_TRUE(second.Flush());
    PrefsStore reader(FileSystem::Disk(), file);
    EXPECT_EQ(reader.GetInt("settings.shadows", 1), 0);
    EXPECT_EQ(reader.GetInt("lastNewsReleaseSeen"), 4);

    // `first` has never seen this key: at its last flush the file held only its own setting. The
    // deletion must be remembered all the same and applied at the next flush.
    first.DeleteKey("player.name");
    second.SetInt("settings.shadows", 1);
    ASSERT_TRUE(first.Flush());
    // Flushed after `first`, so its value for settings.shadows is the one that stays.
    ASSERT_TRUE(second.Flush());
    reader.Reload();
    EXPECT_FALSE(reader.HasKey("player.name"));
    EXPECT_EQ(reader.GetInt("settings.shadows"), 1) << "the later change of a key wins";

    EXPECT_EQ(first.GetInt("lastNewsReleaseSeen"), 4) << "a flush shows what the file holds";
    first.DeleteAll();
    ASSERT_TRUE(first.Flush());
    reader.Reload();
    EXPECT_FALSE(reader.HasKey("lastNewsReleaseSeen"));
}

// A count taken through Update is taken from the file, under its lock: stores that read the counter
// long ago still count on from what the other stores saved. Reload shows the other stores' saves
// without losing a change not yet flushed.
TEST(PrefsStoreTest, AnUpdateCountsOnFromWhatTheFileHolds) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    PrefsStore first(FileSystem::Disk(), file);
    PrefsStore second(FileSystem::Disk(), file);
    const auto countAGame = [](PrefsStore& prefs) {
        // The count must be read inside the callback, through `p`, where the store shows what the
        // file holds now. A number read before Update could be out of date, and a game would be
        // lost.
        return prefs.Update([](PrefsStore& p) { p.SetInt("games", p.GetInt("games") + 1); });
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(countAGame(first));
        ASSERT_TRUE(countAGame(second));
    }
    // Three rounds with two stores make 6. If each store counted from its own memory, the result
    // would be 3.
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("games"), 6);

    first.SetInt("volume", 3);
    ASSERT_TRUE(countAGame(second));
    // `first` has an unsaved volume, while `second` has raised the file's count from 6 to 7.
    // Reload must take in the 7 and keep the 3.
    first.Reload();
    EXPECT_EQ(first.GetInt("games"), 7);
    EXPECT_EQ(first.GetInt("volume"), 3);
    EXPECT_TRUE(first.Dirty());
    ASSERT_TRUE(first.Flush());
    // The flush wrote only the pending volume and did not put an older count back.
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("games"), 7);
}

// A save that fails says why to whoever shows it, counts, and keeps the change for the next flush.
TEST(PrefsStoreTest, AFailedSaveIsReportedWithItsReason) {
    TempFolder dir;
    const auto file = dir.Path() / "prefs.json";
    FlakyFileSystem fs;
    PrefsStore prefs(fs, file);
    std::vector<std::string> told;
    prefs.m_SaveDidFail.AddListener([&](const SaveFailure& failure) { told.push_back(failure.Text()); });
    fs.failWrite = true;
    LogCapture log;
    EXPECT_FALSE(prefs.Update([](PrefsStore& p) { p.SetInt("games", 1); }));
    EXPECT_EQ(told, std::vector<std::string>{"Progress could not be saved: disk full"});
    EXPECT_EQ(prefs.FailedSaves(), 1);

    // A lock planted as a symlink refuses the save too, and says so.
    fs.failWrite = false;
    // The name has to be free first, because create_symlink fails on a path that exists.
    std::filesystem::remove(dir.Path() / "prefs.json.lock");
    std::filesystem::create_symlink(dir.Path() / "elsewhere", dir.Path() / "prefs.json.lock");
    EXPECT_FALSE(prefs.Flush());
    EXPECT_EQ(told.back(), "Progress could not be saved: a lock file in the data folder is a symbolic link");
    // The link must not be followed, so its target was not created; and with both saves refused
    // there is no preferences file yet.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(file));
    // The game goes on counting here meanwhile.
    EXPECT_FALSE(prefs.Update([](PrefsStore& p) { p.SetInt("games", p.GetInt("games") + 1); }));
    // The first failed Update left 1 in memory and the second, also failed, made it 2.
    EXPECT_EQ(prefs.GetInt("games"), 2);

    std::filesystem::remove(dir.Path() / "prefs.json.lock");
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), file).GetInt("games"), 2);
    // One failed write and two refusals by the lock make 3. The successful flush does not reset
    // the count.
    EXPECT_EQ(prefs.FailedSaves(), 3);
}

TEST(DataFolderTest, ResolvesInOrderOfPrecedence) {
    // The first folder is used as it stands, while the second and third get a subfolder of the
    // game's own appended.
    EXPECT_EQ(DataFolder::Resolve("/d", "/x", "/h"), std::filesystem::path("/d"));
    EXPECT_EQ(DataFolder::Resolve("", "/x", "/h"), std::filesystem::path("/x/sixdice"));
    EXPECT_EQ(DataFolder::Resolve(nullptr, nullptr, "/h"), std::filesystem::path("/h/.local/share/sixdice"));
    DataFolder::SetOverride("/override");
    EXPECT_EQ(DataFolder::File("PlayerData.json"), std::filesystem::path("/override/PlayerData.json"));
    // The override is static and would otherwise redirect the tests that run later in this
    // process.
    DataFolder::ClearOverride();
}

}  // namespace
}  // namespace sixdice
