/*
 * One map from path to contents answers the calls, and a refused read, write or rename sets errno
 * beside its failure result. Replacing a file takes two steps: write a new path, then rename it
 * over the old one.
 */
#pragma once

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FileSystem.h"

namespace sixdice::fuzz {

// Files kept in memory, so a fuzzer's input is a file without touching the disk.
class MemoryFileSystem final : public FileSystem {
public:
    // Public so that a fuzzer can plant its input and compare the saved bytes directly; paths
    // match as spelled, without normalising.
    std::map<std::filesystem::path, std::string> files;

    std::optional<std::string> ReadFile(const std::filesystem::path& path, std::uintmax_t maxBytes) override {
        const auto it = files.find(path);
        if (it == files.end()) {
            errno = ENOENT;
            return std::nullopt;
        }
        // A file of exactly maxBytes still reads: with a limit of 8, 8 bytes pass and 9 fail.
        if (it->second.size() > maxBytes) {
            errno = EFBIG;
            return std::nullopt;
        }
        return it->second;
    }
    bool WriteFileDurable(const std::filesystem::path& path, std::string_view contents) override {
        if (files.contains(path)) {
            errno = EEXIST;
            return false;
        }
        files[path] = std::string(contents);
        return true;
    }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        const auto it = files.find(from);
        if (it == files.end()) {
            errno = ENOENT;
            return false;
        }
        // An existing target is overwritten; inserting into a std::map leaves the iterator valid.
        files[to] = std::move(it->second);
        files.erase(from);
        return true;
    }
    bool Remove(const std::filesystem::path& path) override {
        // Removing an absent path also succeeds.
        files.erase(path);
        return true;
    }
    bool Exists(const std::filesystem::path& path) override { return files.contains(path); }
    // Folders are not recorded, so Exists stays false for them.
    bool CreateDirectories(const std::filesystem::path&) override { return true; }
    bool SyncFolder(const std::filesystem::path&) override { return true; }
    std::optional<FileLock> Lock(const std::filesystem::path&) override { return FileLock::Unshared(); }
};

}  // namespace sixdice::fuzz
