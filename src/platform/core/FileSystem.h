#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

    static FileSystem& Disk();
};

// The system's text for the last failure (errno), for a log line.
std::string SystemReason();

// Temporary file of a name no other writer uses, flush, rename: a crash or a failed write never
// leaves half a file, and the old file stays as it was until the new one is complete. A path that is
// a symlink is written through to its target, which stays a symlink. Logs the reason and returns
// false on failure.
bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& path, std::string_view contents);

// Keeps an unreadable file beside itself as "<name>.corrupt" (the newest bad copy) before it is replaced.
// False when there is no regular file to keep or the copy could not be written.
bool KeepCorruptCopy(FileSystem& fs, const std::filesystem::path& path);

}  // namespace sixdice
