#pragma once

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/core/FileSystem.h"

namespace sixdice::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(std::string_view label = "test") {
        path_ = std::filesystem::temp_directory_path() /
                ("sixdice-" + std::string(label) + "-" + std::to_string(std::random_device{}()) + "-" +
                 std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Fails a write or the rename after it on command: a full disk, or a crash between the two steps.
class FlakyFileSystem : public FileSystem {
public:
    bool failWrite = false;
    bool failRename = false;
    bool WriteFileDurable(const std::filesystem::path& path, std::string_view contents) override {
        if (failWrite) {
            // Half a file reaches the disk before the failure.
            FileSystem::WriteFileDurable(path, contents.substr(0, contents.size() / 2));
            errno = ENOSPC;
            return false;
        }
        return FileSystem::WriteFileDurable(path, contents);
    }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (failRename) {
            errno = EIO;
            return false;
        }
        return FileSystem::Rename(from, to);
    }
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace sixdice::testing
