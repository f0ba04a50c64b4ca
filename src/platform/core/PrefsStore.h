#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/FileSystem.h"

namespace sixdice {

// Persistent preferences: integers, floats and strings under dotted keys, kept in one JSON file.
// Changes stay in memory until Flush(); a store that cannot be read starts empty, keeps the bad file
// as "<name>.corrupt" and never stops the game. A value in the file that fits none of the three kinds
// (a number too big, a list) reads as absent but is written back unchanged. Nothing stored ends the
// game: text that is not UTF-8 is stored with its bad bytes replaced, and a float that is not finite
// is refused.
class PrefsStore {
public:
    static constexpr std::string_view FILE_NAME = "prefs.json";

    PrefsStore(FileSystem& fs, std::filesystem::path file);

    // The store the game uses, in the data folder; tests may put their own in its place.
    static PrefsStore& Default();
    static void SetDefault(PrefsStore* store);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store atomically; false (and logged) when the write fails. Nothing to write, and true,
    // when nothing changed since the file was read or written.
    bool Flush();
    bool Dirty() const { return dirty_; }
    const std::filesystem::path& FilePath() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Store(std::string_view key, Value value);

    FileSystem& fs_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    // Values of no kind of ours, as JSON text, written back as they were read.
    std::map<std::string, std::string, std::less<>> keptAsRead_;
    bool dirty_ = false;
    // The file holds what the store held when it was last read or written.
    bool onDisk_ = false;
};

}  // namespace sixdice
