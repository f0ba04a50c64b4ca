/*
 * Reads and writes whole files through POSIX calls and builds crash-tolerant saving on top of
 * them. The FileSystem methods each do one step and report failure by return value and errno; the
 * free functions chain those steps through the `fs` they are given. A read-modify-write takes
 * LockForUpdate first, holds the returned lock while it reads, and calls WriteFileAtomic before
 * letting go. errno carries the reason between the layers, so it is saved around logging and
 * cleanup.
 */
#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/core/Log.h"

namespace sixdice {

namespace {
// Closes the descriptor on every way out and keeps errno as the failure left it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            // close() may overwrite errno, and callers read it after this destructor has run.
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        // Cleared before closing so the destructor cannot close the same number again, which by
        // then may belong to another file. Unlike the destructor, this reports the result, since a
        // delayed write error can surface at close.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Where a write to `path` must land: the target of a symlink (of a chain of them), else the path.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    std::error_code ec;
    // Links that form a circle would never end; after 40 hops the path reached so far is used.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
        const std::filesystem::path link = std::filesystem::read_symlink(target, ec);
        if (ec) {
            break;
        }
        // A relative link is resolved from the folder holding the link, not the working directory:
        // /a/save.json pointing to ../b/save.json gives /a/../b/save.json.
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}
}  // namespace

std::string SystemReason() {
    return std::strerror(errno);
}

std::optional<std::string> FileSystem::ReadFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // Asked of the open descriptor, not the path, so the checks and the reads below concern the
    // same file even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::string contents;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return contents;
        }
        contents.append(chunk, static_cast<size_t>(n));
        // The size check above was only a snapshot: with a limit of 100, a file of 80 bytes that
        // grows to 120 before the read passes there and is refused here.
        if (contents.size() > maxBytes) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
}

bool FileSystem::WriteFileDurable(const std::filesystem::path& path, std::string_view contents) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        return false;
    }
    size_t written = 0;
    while (written < contents.size()) {
        // write() may take fewer bytes than offered: if 6 of 10 go out, the next turn offers the 4
        // from offset 6.
        const ssize_t n = ::write(fd.Get(), contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd.Get()) != 0) {
        return false;
    }
    return fd.Close();
}

bool FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileSystem::Remove(const std::filesystem::path& path) {
    // A file that is already gone counts as removed, so cleanup need not know whether it was
    // created.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileSystem::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool FileSystem::CreateDirectories(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec || std::filesystem::is_directory(path)) {
        return true;
    }
    errno = ec.value();
    return false;
}

bool FileSystem::SyncFolder(const std::filesystem::path& folder) {
    // The parent_path() of a bare file name is empty, which means the current folder.
    Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return false;
    }
    // Some file systems cannot sync a folder at all; their renames are as durable as they get.
    return ::fsync(fd.Get()) == 0 || errno == EINVAL || errno == ENOTSUP;
}

std::optional<FileLock> FileSystem::Lock(const std::filesystem::path& lockFile) {
    return FileLock::Acquire(lockFile, FileLock::Wait::UntilFree);
}

FileSystem& FileSystem::Disk() {
    static FileSystem disk;
    return disk;
}

bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& path, std::string_view contents,
                     SymlinkAtPath symlink) {
    const std::filesystem::path target = symlink == SymlinkAtPath::WriteThrough ? WriteTarget(path) : path;
    if (target.has_parent_path() && !fs.CreateDirectories(target.parent_path())) {
        // Copied at once because building and logging the message may change errno, which the
        // caller reads after the return.
        const int failure = errno;
        Log::Error("Could not create the folder of " + target.string() + ": " + std::strerror(failure));
        errno = failure;
        return false;
    }
    // A name of its own for every write: two processes saving at once never share a temporary file,
    // and one planted under a guessable name is never opened.
    static std::mt19937_64 names{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::filesystem::path temp;
    bool written = false;
    for (int attempt = 0; attempt < 8 && !written; ++attempt) {
        // Built beside the target because rename() replaces a file in one step only within one
        // file system. The mask keeps 48 bits of the number. Another name is drawn only when the
        // last was taken (EEXIST); other errors end the loop.
        temp = target;
        temp += ".tmp-" + std::to_string(names() & 0xffffffffffffULL);
        written = fs.WriteFileDurable(temp, contents);
        if (!written && errno != EEXIST) {
            break;
        }
    }
    if (!written) {
        const int failure = errno;
        Log::Error("Could not write " + temp.string() + ": " + std::strerror(failure));
        // With EEXIST the file of that name is another writer's and must stay; after other
        // failures a half-written one of ours may be left.
        if (failure != EEXIST) {
            fs.Remove(temp);
        }
        errno = failure;
        return false;
    }
    if (!fs.Rename(temp, target)) {
        const int failure = errno;
        Log::Error("Could not replace " + target.string() + ": " + std::strerror(failure));
        fs.Remove(temp);
        errno = failure;
        return false;
    }
    // Until the folder is synced, a power loss may bring back the old file, or none.
    if (!fs.SyncFolder(target.parent_path())) {
        const int failure = errno;
        Log::Error("Could not sync the folder of " + target.string() + ": " + std::strerror(failure));
        errno = failure;
        return false;
    }
    return true;
}

std::optional<FileLock> LockForUpdate(FileSystem& fs, const std::filesystem::path& file) {
    std::filesystem::path lockFile = file;
    lockFile += ".lock";
    if (file.has_parent_path() && !fs.CreateDirectories(file.parent_path())) {
        const int failure = errno;
        Log::Error("Could not create the folder of " + file.string() + ": " + std::strerror(failure));
        errno = failure;
        return std::nullopt;
    }
    std::optional<FileLock> lock = fs.Lock(lockFile);
    if (!lock) {
        const int failure = errno;
        const std::string reason =
            failure == ELOOP ? "it is a symbolic link, which a lock never follows" : std::strerror(failure);
        Log::Error("Could not lock " + lockFile.string() + ": " + reason);
        errno = failure;
        return std::nullopt;
    }
    // Under the lock every temporary file of `file` is a dead writer's.
    const std::string prefix = file.filename().string() + ".tmp-";
    // An error while listing only ends the sweep; the lock is still returned.
    std::error_code ec;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // For save.json the prefix is "save.json.tmp-", so neither save.json nor save.json.lock
        // matches.
        if (it->path().filename().string().starts_with(prefix)) {
            fs.Remove(it->path());
        }
    }
    return lock;
}

bool KeepCorruptCopy(FileSystem& fs, const std::filesystem::path& path) {
    const std::optional<std::string> contents = fs.ReadFile(path);
    if (!contents) {
        return false;
    }
    // The original stays in place; only its contents go into the copy.
    std::filesystem::path copy = path;
    copy += ".corrupt";
    return WriteFileAtomic(fs, copy, *contents, SymlinkAtPath::Replace);
}

}  // namespace sixdice
