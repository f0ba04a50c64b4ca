#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/Log.h"

namespace sixdice {

std::optional<std::string> FileSystem::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return contents.str();
}

bool FileSystem::WriteFileDurable(const std::filesystem::path& path, std::string_view contents) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed;
}

bool FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

bool FileSystem::Remove(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return !ec;
}

bool FileSystem::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool FileSystem::CreateDirectories(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec || std::filesystem::is_directory(path, ec);
}

FileSystem& FileSystem::Disk() {
    static FileSystem disk;
    return disk;
}

bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& path, std::string_view contents) {
    if (path.has_parent_path() && !fs.CreateDirectories(path.parent_path())) {
        Log::Error("Could not create the folder of " + path.string());
        return false;
    }
    std::filesystem::path temp = path;
    temp += ".tmp";
    if (!fs.WriteFileDurable(temp, contents)) {
        Log::Error("Could not write " + temp.string());
        fs.Remove(temp);
        return false;
    }
    if (!fs.Rename(temp, path)) {
        Log::Error("Could not replace " + path.string());
        fs.Remove(temp);
        return false;
    }
    return true;
}

bool KeepCorruptCopy(FileSystem& fs, const std::filesystem::path& path) {
    const std::optional<std::string> contents = fs.ReadFile(path);
    if (!contents) {
        return false;
    }
    std::filesystem::path copy = path;
    copy += ".corrupt";
    return WriteFileAtomic(fs, copy, *contents);
}

}  // namespace sixdice
