#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FileLock.h"

namespace sixdice {

// The file layer every persistent file goes through; tests put a failing one in its place.
// A call that fails leaves errno holding the system's reason.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Regular files only (symlinks to them followed); nothing for a folder or a file over `maxBytes`.
    virtual std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                                std::uintmax_t maxBytes = UINTMAX_MAX);
    // Creates the file, which must not exist yet (a symlink in its place counts), then writes,
    // flushes and syncs it; false when any of that fails.
    virtual bool WriteFileDurable(const std::filesystem::path& path, std::string_view contents);
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual bool Remove(const std::filesystem::path& path);
    virtual bool Exists(const std::filesystem::path& path);
    virtual bool CreateDirectories(const std::filesystem::path& path);
    // Makes the folder's entries (a rename into it) survive a power loss.
    virtual bool SyncFolder(const std::filesystem::path& folder);
    // Waits for the advisory lock of `lockFile`; nothing when it cannot be had (errno says why).
    virtual std::optional<FileLock> Lock(const std::filesystem::path& lockFile);

    static FileSystem& Disk();
};

// The system's text for the last failure (errno), for a log line.
std::string SystemReason();

// What a symlink at the path of an atomic write means: the user's own link to where the file lives
// (written through to its target, which stays a link), or nothing to follow (replaced by the file).
enum class SymlinkAtPath { WriteThrough, Replace };

// Temporary file of a name no other writer uses, flush, rename, sync the folder: a crash, a power
// loss or a failed write never leaves half a file, and the old file stays as it was until the new one
// is complete. Logs the reason and returns false on failure, with errno kept as the failure left it.
bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& path, std::string_view contents,
                     SymlinkAtPath symlink = SymlinkAtPath::WriteThrough);

// For a read-modify-write of `file`: holds "<file>.lock" and removes the temporary files of `file`
// that dead writers left. Nothing, logged with the reason and errno kept, when the lock cannot be had
// (a lock file planted as a symlink, a read-only folder): the write must not go on unguarded.
std::optional<FileLock> LockForUpdate(FileSystem& fs, const std::filesystem::path& file);

// Keeps an unreadable file beside itself as "<name>.corrupt" (the newest bad copy) before it is replaced;
// a symlink planted in the copy's place is replaced, never followed. False when there is no regular
// file to keep or the copy could not be written.
bool KeepCorruptCopy(FileSystem& fs, const std::filesystem::path& path);

}  // namespace sixdice
