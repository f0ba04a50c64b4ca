/*
 * Tests how saves reach the disk and how they fail: the message shown for an errno value, the
 * order of steps in an atomic write, the lock taken before an update and the copy kept of a
 * corrupt file. Each disk test works in its own TempFolder. The write test goes through a
 * FileSystem subclass that notes each step and can make the folder sync fail, while the lock and
 * corrupt-copy tests use the real disk. Errors travel through errno, so several checks read it
 * right after the call.
 */
#include "platform/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SaveFailure.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// The whole text is compared, so the path given to SaveFailure must not show up in it. A full disk
// and a used-up quota share one message.
TEST(SaveFailureTest, TellsThePersonWhyInPlainWords) {
    const std::vector<std::pair<int, std::string>> cases{
        {ENOSPC, "Progress could not be saved: disk full"},
        {EDQUOT, "Progress could not be saved: disk full"},
        {EROFS, "Progress could not be saved: the disk is read-only"},
        {EACCES, "Progress could not be saved: no permission to write the data folder"},
        {ELOOP, "Progress could not be saved: a lock file in the data folder is a symbolic link"},
        {EIO, "Progress could not be saved: the disk reported an error"},
        {ENAMETOOLONG, "Progress could not be saved: file name too long"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ((SaveFailure{"/data/prefs.json", error}.Text()), text);
    }
}

// Records the order of the steps of a write.
class RecordingFileSystem : public FileSystem {
public:
    std::vector<std::string> steps;
    bool failSync = false;
    bool WriteFileDurable(const std::filesystem::path& path, std::string_view contents) override {
        // Keeps only the first eight characters, so "data.json" and a temporary such as
        // "data.json.tmp-123" are both noted as "data.jso". The expected steps then do not depend
        // on the temporary's changing suffix.
        steps.push_back("write " + path.filename().string().substr(0, 8));
        return FileSystem::WriteFileDurable(path, contents);
    }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        steps.push_back("rename to " + to.filename().string());
        return FileSystem::Rename(from, to);
    }
    bool SyncFolder(const std::filesystem::path& folder) override {
        steps.push_back("sync " + folder.filename().string());
        if (failSync) {
            // Sets errno as a failing system call would, so the test can check that the value is
            // still there when WriteFileAtomic returns.
            errno = EIO;
            return false;
        }
        return FileSystem::SyncFolder(folder);
    }
};

// The new name of the file is in the folder's entries on the disk before a save counts as done.
TEST(FileSystemTest, AnAtomicWriteSyncsTheFolderAfterTheRename) {
    TempFolder folder("sync");
    RecordingFileSystem fs;
    const auto file = folder.Path() / "data.json";
    ASSERT_TRUE(WriteFileAtomic(fs, file, "new"));
    EXPECT_EQ(fs.steps, (std::vector<std::string>{"write data.jso", "rename to data.json",
                                                  "sync " + folder.Path().filename().string()}));
    EXPECT_EQ(ReadText(file), "new");

    // The failure now comes at the last step, after the write and the rename have gone through,
    // and the save must still be reported as failed.
    fs.failSync = true;
    LogCapture log;
    EXPECT_FALSE(WriteFileAtomic(fs, file, "newer"));
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not sync the folder of"));
    // The real disk can sync this same folder, so the failure above came from the flag alone.
    EXPECT_TRUE(FileSystem::Disk().SyncFolder(folder.Path()));
}

// A lock planted as a symlink points anywhere: the update is refused, says why, and touches nothing.
TEST(FileSystemTest, ALockFilePlantedAsASymlinkRefusesTheUpdate) {
    TempFolder folder("lock-link");
    const auto victim = folder.Path() / "victim";
    WriteText(victim, "keep me");
    const auto file = folder.Path() / "data.json";
    std::filesystem::create_symlink(victim, folder.Path() / "data.json.lock");
    LogCapture log;
    // Cleared first, so that the ELOOP found below can only come from this call.
    errno = 0;
    EXPECT_FALSE(LockForUpdate(FileSystem::Disk(), file));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "data.json.lock: it is a symbolic link"));
    // Opening the lock through the link and truncating it would have emptied this file.
    EXPECT_EQ(ReadText(victim), "keep me");
}

TEST(FileSystemTest, AnUpdateLockClearsOnlyTheTemporariesOfItsFile) {
    TempFolder folder("temporaries");
    const auto file = folder.Path() / "data.json";
    // Two temporaries of data.json, one of another file, and the file itself, which shares the
    // prefix but must survive.
    for (const char* name : {"data.json.tmp-123", "data.json.tmp-456", "other.json.tmp-789", "data.json"}) {
        WriteText(folder.Path() / name, "x");
    }
    ASSERT_TRUE(LockForUpdate(FileSystem::Disk(), file));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data.json.tmp-123"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data.json.tmp-456"));
    // The lock is named after its own file, so holding data.json.lock says nothing about whether a
    // writer of other.json is still using this temporary.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "other.json.tmp-789"));
    EXPECT_TRUE(std::filesystem::exists(file));
}

// The bad copy of a file is kept beside it; a symlink planted under the copy's name is replaced by the
// copy, and whatever it pointed to stays as it was.
TEST(FileSystemTest, TheCorruptCopyNeverFollowsAPlantedSymlink) {
    TempFolder folder("corrupt-link");
    const auto victim = folder.Path() / "outside" / "victim";
    std::filesystem::create_directories(victim.parent_path());
    WriteText(victim, "keep me");
    const auto file = folder.Path() / "prefs.json";
    WriteText(file, "{broken");
    // The link sits under the exact name the copy will get, the file's name plus ".corrupt", so a
    // plain write to that name would land in the victim.
    std::filesystem::create_symlink(victim, folder.Path() / "prefs.json.corrupt");
    ASSERT_TRUE(KeepCorruptCopy(FileSystem::Disk(), file));
    EXPECT_EQ(ReadText(victim), "keep me");
    // is_symlink looks at the entry itself without following it. Reading the text alone would not
    // tell a real copy from a link to a file with the same contents.
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path() / "prefs.json.corrupt"));
    EXPECT_EQ(ReadText(folder.Path() / "prefs.json.corrupt"), "{broken");
}

}  // namespace
}  // namespace sixdice
