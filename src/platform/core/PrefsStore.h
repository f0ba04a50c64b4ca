#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/FileSystem.h"
#include "platform/core/SaveFailure.h"
#include "platform/core/Signal.h"

namespace sixdice {

// Persistent preferences: integers, floats and strings under dotted keys, kept in one JSON file.
// Changes stay in memory until Flush(), which writes them over what the file holds then, under the
// file's lock: two copies of the game on one folder keep each other's keys. A counter is changed
// through Update(), which reads it from the file under the same lock, so no copy counts over another's
// count. A store that cannot be read starts empty, keeps the bad file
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

    // Writes the changes not yet saved over what the file holds now, atomically and under the file's
    // lock; false (logged, m_SaveDidFail raised, the changes kept for the next try) when that fails.
    // Nothing to write, and true, when nothing changed since the file was read or written.
    bool Flush();
    // Under the file's lock: reads what the file holds now, keeps the changes not yet saved on top,
    // lets `change` read and change that, and writes it at once. False as for Flush.
    bool Update(const std::function<void(PrefsStore&)>& change);
    // Reads the file again, keeping the changes not yet saved on top: another copy's saves show.
    void Reload();
    bool Dirty() const { return clearPending_ || !pending_.empty(); }
    const std::filesystem::path& FilePath() const { return file_; }

    Signal<const SaveFailure&> m_SaveDidFail;
    int FailedSaves() const { return failedSaves_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void ApplyPending();
    bool WriteLocked();
    bool Failed();
    void Store(std::string_view key, Value value);

    FileSystem& fs_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    // Values of no kind of ours, as JSON text, written back as they were read.
    std::map<std::string, std::string, std::less<>> keptAsRead_;
    // Changes not yet saved, by key (nothing: deleted), after clearing everything when clearPending_.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool clearPending_ = false;
    // The file holds what the store read or wrote last, changes not yet saved aside.
    bool onDisk_ = false;
    // The unreadable text last reported, so a reload does not report it again.
    std::optional<std::string> unreadableSeen_;
    int failedSaves_ = 0;
};

}  // namespace sixdice
