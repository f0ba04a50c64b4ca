/*
 * Wraps flock on a descriptor that the object owns: closing the descriptor lets the lock go.
 */
#include "platform/core/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace sixdice {

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& lockFile, Wait wait) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::nullopt;
    }
    const int operation = LOCK_EX | (wait == Wait::No ? LOCK_NB : 0);
    int result = 0;
    // A signal can interrupt the wait without the lock being taken, so that case tries again.
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        // close may overwrite errno, which the caller reads to tell a held lock from another
        // failure.
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return std::nullopt;
    }
    return FileLock(fd);
}

// The source keeps -1, so only one object ever closes the descriptor.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace sixdice
