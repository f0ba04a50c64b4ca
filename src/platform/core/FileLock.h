#pragma once

#include <filesystem>
#include <optional>

namespace sixdice {

// An advisory lock on a file beside the data it guards, held until the object goes (or the process
// dies: the system lets go of it then). Every process that touches the data takes the same lock.
class FileLock {
public:
    enum class Wait { UntilFree, No };

    // Nothing when the lock file cannot be opened, or with Wait::No when another holder has it;
    // errno says which (EWOULDBLOCK for a holder).
    // A lock file that is a symbolic link is refused (ELOOP): it could point anywhere.
    static std::optional<FileLock> Acquire(const std::filesystem::path& lockFile, Wait wait);
    // For files no other process reaches (kept in memory): nothing to hold.
    static FileLock Unshared() { return FileLock(-1); }

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace sixdice
