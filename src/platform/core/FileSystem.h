#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sixdice {

// The file layer every persistent file goes through; tests put a failing one in its place.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::optional<std::string> ReadFile(const std::filesystem::path& path);
    // Writes, flushes and syncs the whole file; false when any of that fails.
    virtual bool WriteFileDurable(const std::filesystem::path& path, std::string_view contents);
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual bool Remove(const std::filesystem::path& path);
    virtual bool Exists(const std::filesystem::path& path);
    virtual bool CreateDirectories(const std::filesystem::path& path);

    static FileSystem& Disk();
};

// Temporary file, flush, rename: a crash or a failed write never leaves half a file, and the old file
// stays as it was until the new one is complete. Logs and returns false on failure.
bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& path, std::string_view contents);

// Keeps an unreadable file beside itself as "<name>.corrupt" (the newest bad copy) before it is replaced.
bool KeepCorruptCopy(FileSystem& fs, const std::filesystem::path& path);

}  // namespace sixdice
