/*
 * Checks that saved progress survives several processes writing one data folder, a process dying
 * in mid-save, and odd files lying where the save expects its own. The multi-process tests fork
 * writers that report a die's index through a pipe once its save has returned true; the parent
 * reads the pipe to its end, reaps the writers, then loads the folder afresh and compares it with
 * what was reported. The preferences get the same treatment by arithmetic, since each simulated
 * game moves the statistics, tokens and advert countdown by a known step. The remaining tests run
 * in one process on a shared fixture, where they plant links, folders or oversized files, or
 * switch writing off, and look at both the stored bytes and what listeners and the log were told.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ProgressionFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/services/ScriptedAdService.h"
#include "progression/AdsManager.h"
#include "progression/Constants.h"
#include "progression/PlayerDataInterface.h"
#include "progression/PlayerStatsHandler.h"
#include "progression/TokenManager.h"
#include "rules/GameOptions.h"

namespace sixdice {
namespace {

using testing::MakeCatalogue;
using testing::PlayerDataFixture;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// How many rounds a test runs; a longer measurement sets the variable.
int Rounds(const char* variable, int fallback) {
    // An unset variable, text without a leading number, zero and negatives all give the fallback,
    // because atoi yields 0 for text it cannot read. "200" gives 200.
    const char* text = std::getenv(variable);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// StoredDice undoes this by cutting off the six letters of the prefix, so the two must change
// together. DieId(42) is "common42".
std::string DieId(int index) {
    return "common" + std::to_string(index);
}

// What one game changes in the preferences, through the components that change it: a game won counted,
// a token granted, the advert countdown moved on.
class PrefsWriter {
public:
    // The folder must be the one the other writers use, as the preferences file inside it is what
    // they share. The initialiser list already creates entities in scene_, which relies on the
    // order of the fields below.
    explicit PrefsWriter(const std::filesystem::path& folder)
        : prefs_(FileSystem::Disk(), folder / PrefsStore::FILE_NAME),
          stats_(scene_.CreateEntity("stats").AddComponent<PlayerStatsHandler>(prefs_)),
          tokens_(scene_.CreateEntity("tokens").AddComponent<TokenManager>(prefs_)) {
        // The placement is made ready before any game is played, so that a video can show when the
        // countdown has run out.
        ads_.SetReady(AdService::DEFAULT_PLACEMENT, true);
        scene_.CreateEntity("ads").AddComponent<AdsManager>(ads_, prefs_, "test");
        // The shared-folder test expects every granted token to be counted, 189 after 183 games,
        // so the limit is put out of reach before the first grant.
        tokens_.maxTokenCount = std::numeric_limits<int>::max();
        scene_.Tick();
    }
    // Moves each counter by one step: a token, a countdown step, and a win. GameWon alone has to
    // raise both the games played and the games won, since nothing else here reports a game.
    void OneGame() {
        tokens_.AddTokens(1);
        AdsManager::ShowSkippableAd();
        stats_.GameWon(std::any(GameOptions::QuickGame()));
        scene_.Tick();
        scene_.Tick();
    }

private:
    // Fields are initialised in this order, whatever the initialiser list says. scene_ takes
    // clock_, and stats_ and tokens_ refer to components created in scene_ with prefs_, so all
    // three must stay above those references.
    ManualClock clock_{1.0 / 60.0};
    Scene scene_{clock_, 1};
    ScriptedAdService ads_;
    PrefsStore prefs_;
    PlayerStatsHandler& stats_;
    TokenManager& tokens_;
};

// A writer in a process of its own: adds its dice one by one, writing each acknowledged index to `acks`,
// and plays a game's worth of preferences after each.
[[noreturn]] void RunWriter(const std::filesystem::path& folder, int catalogueSize, int first, int count,
                            int acks) {
    // The catalogue, the player data and the preferences are built after the fork, so a writer
    // shares no loaded record with its siblings. They meet only in the folder and the pipe.
    const std::unique_ptr<DiceCollection> catalogue = MakeCatalogue(catalogueSize, 0, 0);
    NullAnalyticsSink sink;
    AnalyticsService analytics(sink);
    PlayerDataInterface playerData(*catalogue, analytics, FileSystem::Disk(), folder);
    PrefsWriter prefs(folder);
    for (int i = first; i < first + count; ++i) {
        // The game comes before the die, so an index reaches the pipe only after that round's
        // preference changes have been through OneGame.
        prefs.OneGame();
        // A save that returns false is not reported. The parent then sees fewer indices than dice,
        // which the three-writer test checks separately from lost saves.
        if (playerData.AddDieToPlayer(catalogue->GetDieById(DieId(i)))) {
            const int acknowledged = i;
            // A write this small to a pipe is atomic, so indices from several writers never mix
            // their bytes and the parent can read them as whole ints. A failed write ends the
            // child with status 2. Leaving through _exit skips the exit handlers and buffered
            // output inherited from the test process, which would otherwise run or print twice.
            if (::write(acks, &acknowledged, sizeof acknowledged) != sizeof acknowledged) {
                ::_exit(2);
            }
        }
    }
    ::_exit(0);
}

// One more game and die here, as the next run of the game would.
void RunWriterInProcess(const std::filesystem::path& folder, int catalogueSize, int index) {
    const std::unique_ptr<DiceCollection> catalogue = MakeCatalogue(catalogueSize, 0, 0);
    NullAnalyticsSink sink;
    AnalyticsService analytics(sink);
    PlayerDataInterface playerData(*catalogue, analytics, FileSystem::Disk(), folder);
    // The temporary writer is destroyed at the end of this statement, before the die is added.
    PrefsWriter(folder).OneGame();
    // The caller passes the last acknowledged index plus one, which can equal the catalogue size:
    // after index 399 of 400 it is 400, and the remainder brings it back to common0.
    EXPECT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById(DieId(index % catalogueSize))));
}

// Returns the child's pid to the parent, or -1 when the fork fails, which callers must check. The
// child never gets past RunWriter, so it cannot go on to run the rest of the test. It inherits
// both ends of the pipe.
pid_t StartWriter(const std::filesystem::path& folder, int catalogueSize, int first, int count, int acks) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        RunWriter(folder, catalogueSize, first, count, acks);
    }
    return pid;
}

// Dice the file holds, by index; fails the test when the file does not load cleanly.
std::vector<bool> StoredDice(const std::filesystem::path& folder, int catalogueSize) {
    const std::unique_ptr<DiceCollection> catalogue = MakeCatalogue(catalogueSize, 0, 0);
    NullAnalyticsSink sink;
    AnalyticsService analytics(sink);
    PlayerDataInterface playerData(*catalogue, analytics, FileSystem::Disk(), folder);
    // Capturing starts before the load, so that a warning raised while reading the file is
    // counted.
    LogCapture log;
    const PlayerData record = playerData.Load(false);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the file did not load cleanly";
    // The size must be the one the writers used, because the indices read from the file are used
    // below without a range check.
    std::vector<bool> stored(static_cast<size_t>(catalogueSize), false);
    for (const PlayerCollectedDie& entry : record.diceCollection) {
        // The collection also holds entries outside the numbered dice, such as "default", and
        // these are skipped. For "common42" the text after the prefix gives slot 42. Quantities
        // play no part here.
        if (entry.dieId.starts_with("common")) {
            stored[static_cast<size_t>(std::stoi(entry.dieId.substr(6)))] = true;
        }
    }
    return stored;
}

// Two game windows, or the game and the tool, on one data folder: every acknowledged save survives.
TEST(SharedSavesTest, ThreeWritersLoseNoAcknowledgedSave) {
    // Not a multiple of 5, so that a lost countdown step shows.
    const int perWriter = Rounds("SIXDICE_SAVES_PER_WRITER", 61);
    constexpr int WRITERS = 3;
    TempFolder folder("three-writers");
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < WRITERS; ++w) {
        // Each writer gets a range of its own, so a missing index points to one lost save. With 61
        // each the ranges are 0 to 60, 61 to 121 and 122 to 182, in a catalogue of 183.
        writers.push_back(StartWriter(folder.Path(), WRITERS * perWriter, w * perWriter, perWriter, acks[1]));
        ASSERT_GT(writers.back(), 0);
    }
    ::close(acks[1]);
    std::vector<int> acknowledged;
    // The loop ends when read returns 0, which happens only once every write end is closed. The
    // parent has just closed its own, and each writer's goes when it exits; with the parent's left
    // open this would wait forever.
    for (int index = 0; ::read(acks[0], &index, sizeof index) == sizeof index;) {
        acknowledged.push_back(index);
    }
    ::close(acks[0]);
    // Reaping comes after the pipe is drained. In a long run a full pipe would block the writers,
    // and a parent already waiting for them would never empty it.
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Without this check, writers whose saves had all failed would have nothing acknowledged, and
    // so nothing to lose.
    EXPECT_EQ(acknowledged.size(), static_cast<size_t>(WRITERS * perWriter));
    const std::vector<bool> stored = StoredDice(folder.Path(), WRITERS * perWriter);
    int lost = 0;
    for (const int index : acknowledged) {
        lost += stored[static_cast<size_t>(index)] ? 0 : 1;
    }
    EXPECT_EQ(lost, 0) << "of " << acknowledged.size() << " acknowledged saves";

    // Every game of every writer is counted once, in the statistics, the tokens and the countdown.
    using Keys = Constants::PLAYER_PREFS;
    // By default this is 183. For the countdown below, 4 - 183 is -179, whose remainder by 5 is -4
    // in C++; adding 5 gives 1. The outer remainder turns a 5 back into 0, keeping the result
    // within 0 to 4.
    const int games = WRITERS * perWriter;
    const PrefsStore prefs(FileSystem::Disk(), folder.Path() / PrefsStore::FILE_NAME);
    EXPECT_EQ(prefs.GetInt(Keys::GAMES_PLAYED), games);
    EXPECT_EQ(prefs.GetInt(Keys::GAMES_WON), games);
    EXPECT_EQ(prefs.GetInt(Keys::PLAYER_TOKENS), 6 + games);
    // From 4 the countdown steps down to 0, then a video shows and it stands at 4 again.
    EXPECT_EQ(prefs.GetInt("adGameCountdown"), ((4 - games) % 5 + 5) % 5);
}

// The process dies at any moment of a save: the file still loads and holds every acknowledged die.
TEST(SharedSavesTest, AWriterKilledMidSaveLosesNoAcknowledgedSave) {
    const int rounds = Rounds("SIXDICE_KILL_ROUNDS", 15);
    // The kill comes shortly after at most 40 acknowledgements, so with 400 dice the writer most
    // likely still has saves under way.
    constexpr int DICE = 400;
    // The fixed seed repeats the same thresholds and delays from run to run, though where in a
    // save the kill lands still depends on timing.
    std::mt19937 random(12345);
    int survived = 0;
    for (int round = 0; round < rounds; ++round) {
        TempFolder folder("killed-writer");
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t writer = StartWriter(folder.Path(), DICE, 0, DICE, acks[1]);
        ASSERT_GT(writer, 0);
        ::close(acks[1]);
        const int killAfter = std::uniform_int_distribution<int>(1, 40)(random);
        // With nothing acknowledged this stays -1, and the check of stored dice below has nothing
        // to look at.
        int lastAcknowledged = -1;
        // Indices start at 0, so the last one plus one is the number acknowledged: with killAfter
        // 3 the loop stops after reading index 2. The count is tested before the read, so the
        // parent does not wait for an acknowledgement it has no need of.
        for (int index = 0;
             lastAcknowledged + 1 < killAfter && ::read(acks[0], &index, sizeof index) == sizeof index;) {
            lastAcknowledged = index;
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        ::kill(writer, SIGKILL);
        // Acknowledgements sent between the last read and the kill are still in the pipe and count
        // as promises too. The writer's death closes the last write end, which ends this loop.
        for (int index = 0; ::read(acks[0], &index, sizeof index) == sizeof index;) {
            lastAcknowledged = index;
        }
        ::close(acks[0]);
        ::waitpid(writer, nullptr, 0);
        const std::vector<bool> stored = StoredDice(folder.Path(), DICE);
        bool whole = true;
        // Dice are added in index order, so everything up to the last acknowledged one must be
        // there. A die beyond it may also be stored, since the writer can die after the save but
        // before reporting it; that is not an error.
        for (int index = 0; index <= lastAcknowledged; ++index) {
            whole = whole && stored[static_cast<size_t>(index)];
        }
        EXPECT_TRUE(whole) << "round " << round << ": a die acknowledged up to " << lastAcknowledged
                           << " is missing";
        survived += whole ? 1 : 0;
        // The next save clears what the killed writer left behind.
        RunWriterInProcess(folder.Path(), DICE, lastAcknowledged + 1);
        // The whole folder is searched, so leftovers from saving the preferences count as well as
        // those from the collection.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(survived, rounds);
    std::printf("kills survived: %d of %d\n", survived, rounds);
}

// A suite name of its own over PlayerDataFixture. GoogleTest builds a new fixture object for each
// test, so state held in that object does not carry over from one to the next.
class SaveSafetyTest : public PlayerDataFixture {};

TEST_F(SaveSafetyTest, ATemporaryFilePlantedAsASymlinkIsNeverFollowed) {
    const std::filesystem::path victim = folder.Path() / "victim";
    WriteText(victim, "keep me");
    std::filesystem::path planted = File();
    // += extends the file name itself, giving PlayerData.json.tmp, where / would have added a path
    // component.
    planted += ".tmp";
    std::filesystem::create_symlink(victim, planted);
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    EXPECT_EQ(ReadText(victim), "keep me");
    // The save has to succeed as well as leave the victim alone: refusing to save because of the
    // planted link would fail here.
    EXPECT_EQ(playerData.GetPlayerCollectedDie("rare0").quantity, 1);
    // Nor does the file layer open any existing name for writing.
    EXPECT_FALSE(fs.WriteFileDurable(planted, "overwritten"));
    EXPECT_EQ(ReadText(victim), "keep me");
}

TEST_F(SaveSafetyTest, ASymlinkedDataFileIsWrittenThroughToItsTarget) {
    const std::filesystem::path elsewhere = folder.Path() / "synced" / "collection.json";
    std::filesystem::create_directories(elsewhere.parent_path());
    // The record must exist before the rename, which moves it to the other folder so that the link
    // can take its old place.
    Own({{"epic0", 2}});
    std::filesystem::rename(File(), elsewhere);
    std::filesystem::create_symlink(elsewhere, File());
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("epic0")));
    // Replacing the link itself with a new file would still give a quantity of 3 when loaded
    // through the usual path. The link is therefore checked, and the target's own text is read
    // below, where such a save would have left a quantity of 2.
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    EXPECT_EQ(playerData.GetPlayerCollectedDie("epic0").quantity, 3);
    EXPECT_NE(ReadText(elsewhere).find(R"({"dieId":"epic0","quantity":3})"), std::string::npos);
}

TEST_F(SaveSafetyTest, AFailedSaveSaysWhy) {
    std::vector<std::string> told;
    // The listener receives the wording meant for the player, "disk full", while the log keeps the
    // system's own error text.
    playerData.m_SaveDidFail.AddListener([&](const SaveFailure& failure) { told.push_back(failure.Text()); });
    fs.failWrite = true;
    LogCapture log;
    EXPECT_FALSE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No space left on device"));
    // Comparing the whole list also proves that one failed save is announced once.
    EXPECT_EQ(told, std::vector<std::string>{"Progress could not be saved: disk full"});
    EXPECT_EQ(playerData.FailedSaves(), 1);
}

// A lock planted as a symlink could point anywhere; the save does not go on without its lock.
TEST_F(SaveSafetyTest, ALockFilePlantedAsASymlinkRefusesTheSaveAndSaysWhy) {
    Own({{"rare0", 1}});
    // The text is kept to show that neither refused save changes a byte of the record.
    const std::string before = ReadText(File());
    const std::filesystem::path victim = folder.Path() / "victim";
    WriteText(victim, "keep me");
    std::filesystem::path lock = File();
    lock += ".lock";
    std::filesystem::create_symlink(victim, lock);
    std::vector<std::string> told;
    playerData.m_SaveDidFail.AddListener([&](const SaveFailure& failure) { told.push_back(failure.Text()); });
    int saves = 0;
    playerData.m_PlayerDataDidSave.AddListener([&] { ++saves; });
    LogCapture log;
    EXPECT_FALSE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    // A direct Save is refused just as AddDieToPlayer is, and each tells the listener once, hence
    // the two messages expected below.
    EXPECT_FALSE(playerData.Save(PlayerData("", *catalogue->defaultDie)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData.json.lock: it is a symbolic link"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData was not saved: its lock could not be taken"));
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(told.front(), "Progress could not be saved: a lock file in the data folder is a symbolic link");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(ReadText(File()), before);
    EXPECT_EQ(ReadText(victim), "keep me");
}

// Listeners hear of a save once its lock is let go, so one that saves again (a record of the game kept
// beside the collection, a failure shown and retried) goes ahead.
TEST_F(SaveSafetyTest, AListenerOfASaveMaySaveAgain) {
    bool again = true;
    playerData.m_PlayerDataDidSave.AddListener([&] {
        // The save made in here raises the same event again. exchange returns true once and leaves
        // false behind, so the nested call does not start a third save.
        if (std::exchange(again, false)) {
            EXPECT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("epic0")));
        }
    });
    int failures = 0;
    playerData.m_SaveDidFail.AddListener([&](const SaveFailure&) {
        // Only the first failure is retried, and writing is switched back on beforehand; otherwise
        // the retry would fail and call this listener again.
        if (++failures == 1) {
            fs.failWrite = false;
            EXPECT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare1")));
        }
    });
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    EXPECT_EQ(playerData.GetPlayerCollectedDie("epic0").quantity, 1);
    fs.failWrite = true;
    LogCapture log;
    // The result stays false even though the listener's own save succeeds, because it answers for
    // common0, which is not retried.
    EXPECT_FALSE(playerData.AddDieToPlayer(catalogue->GetDieById("common0")));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(playerData.GetPlayerCollectedDie("rare1").quantity, 1);
    EXPECT_EQ(playerData.GetPlayerCollectedDie("rare0").quantity, 1);
}

// Whatever this copy loaded earlier, a change is made to the record as the file holds it now.
TEST_F(SaveSafetyTest, AnUpdateChangesTheRecordAsItIsOnDiskNow) {
    // Taken before the other copy saves, so this record knows nothing of epic0 or rare1. The last
    // check of the test confirms that it really was out of date.
    const PlayerData loadedEarlier = playerData.Load(false);
    Own({{"epic0", 2}, {"rare1", 1}});  // saved meanwhile by another copy
    ASSERT_TRUE(playerData.Update([](PlayerData& record) { record.playDiceIds.at(0) = "epic0"; }));
    const PlayerData saved = playerData.Load(false);
    EXPECT_EQ(saved.playDiceIds.at(0), "epic0");
    // An update built on the earlier record would have dropped epic0 and rare1 here, even with the
    // play dice set correctly.
    EXPECT_EQ(saved.diceCollection,
              (std::vector<PlayerCollectedDie>{{"default", -1}, {"epic0", 2}, {"rare1", 1}}));
    EXPECT_NE(saved.diceCollection, loadedEarlier.diceCollection);
}

TEST_F(SaveSafetyTest, AFolderInPlaceOfTheDataFileIsNeitherCopiedNorClaimedKept) {
    std::filesystem::create_directories(File());
    LogCapture log;
    // What cannot be read as a file loads as the default record, yet the save that follows must
    // fail rather than replace the folder.
    EXPECT_EQ(playerData.Load(false), PlayerData("", *catalogue->defaultDie));
    EXPECT_FALSE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Is a directory"));
    // No copy was made, so the log must not say that one was kept.
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "Kept the unreadable"));
    EXPECT_FALSE(std::filesystem::exists(CorruptCopy()));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(SaveSafetyTest, AFileOverTheSizeLimitIsNotReadAndIsKeptAsideAtTheNextSave) {
    std::string huge = R"({"version":1,"name":"","playDiceIds":[],"diceCollection":[)";
    // Whole entries are added until the text first passes the limit, and the final entry has no
    // trailing comma. The JSON stays well formed, so its size is what the load objects to.
    while (huge.size() <= PlayerDataInterface::MAX_FILE_BYTES) {
        huge += R"({"dieId":"common0","quantity":1},)";
    }
    huge += R"({"dieId":"common0","quantity":1}]})";
    WriteText(File(), huge);
    LogCapture log;
    EXPECT_EQ(playerData.Load(false), PlayerData("", *catalogue->defaultDie));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlayerData.json is larger than 1048576 bytes"));
    ASSERT_TRUE(playerData.AddDieToPlayer(catalogue->GetDieById("rare0")));
    // Equal sizes show that the file was put aside in full, not cut off at the limit.
    EXPECT_EQ(std::filesystem::file_size(CorruptCopy()), huge.size());
    EXPECT_EQ(playerData.GetPlayerCollectedDie("rare0").quantity, 1);
}

}  // namespace
}  // namespace sixdice
