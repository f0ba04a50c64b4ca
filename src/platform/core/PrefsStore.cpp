/*
 * Keeps typed preferences in memory and merges them into a JSON file that other copies of the
 * program may also write. Setters change values_ at once and note the same change in pending_; a
 * save takes the file lock, loads the file afresh, replays pending_ on top and writes the result.
 * A failed write leaves pending_ as it was, so the next save tries again. Getters read memory
 * alone and treat a value of another kind as absent.
 */
#include "platform/core/PrefsStore.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {
constexpr auto REPLACE_BAD_UTF8 = nlohmann::json::error_handler_t::replace;

PrefsStore*& DefaultSlot() {
    static PrefsStore* store = nullptr;
    return store;
}
}  // namespace

PrefsStore::PrefsStore(FileSystem& fs, std::filesystem::path file) : fs_(fs), file_(std::move(file)) {
    Load();
}

PrefsStore& PrefsStore::Default() {
    if (DefaultSlot() == nullptr) {
        // With the slot null again, the next call opens a new store and destroys the one built
        // here before, so no reference to it may be kept across SetDefault(nullptr).
        static std::unique_ptr<PrefsStore> owned;
        owned = std::make_unique<PrefsStore>(FileSystem::Disk(), DataFolder::File(FILE_NAME));
        DefaultSlot() = owned.get();
    }
    return *DefaultSlot();
}

void PrefsStore::SetDefault(PrefsStore* store) {
    DefaultSlot() = store;
}

void PrefsStore::Load() {
    values_.clear();
    keptAsRead_.clear();
    onDisk_ = false;
    if (!fs_.Exists(file_)) {
        return;
    }
    const std::optional<std::string> text = fs_.ReadFile(file_);
    // The false argument turns parse exceptions off: bad text gives a discarded value, which the
    // next check catches.
    nlohmann::json json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!text || json.is_discarded() || !json.is_object()) {
        // Compared by text, so the same bad file is reported and copied once however often it is
        // reloaded. A failed read has no text to compare and is reported each time.
        if (!text || unreadableSeen_ != *text) {
            Log::Error("Preferences file " + file_.string() + " is unreadable; starting with defaults");
            KeepCorruptCopy(fs_, file_);
        }
        unreadableSeen_ = text;
        return;
    }
    unreadableSeen_.reset();
    for (const auto& [key, value] : json.items()) {
        // Tested first because is_number_integer is true for unsigned values too: read as int64,
        // 18446744073709551615 would turn into -1 and pass the range check.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                values_[key] = static_cast<int>(v);
                continue;
            }
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                values_[key] = static_cast<int>(v);
                continue;
            }
        } else if (value.is_number_float()) {
            const auto v = value.get<double>();
            // The range is checked before narrowing: 1e300 fits a double but no float, so it goes
            // to keptAsRead_ instead.
            if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) {
                values_[key] = static_cast<float>(v);
                continue;
            }
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
            continue;
        }
        Log::Warning("Preference \"" + key + "\" has a value of no kind the game reads; kept as it is");
        keptAsRead_[key] = value.dump();
    }
    // A missing or unreadable file returns before this, so the next Flush writes one even when no
    // preference has changed.
    onDisk_ = true;
}

void PrefsStore::ApplyPending() {
    // The clear has to come first. DeleteAll empties pending_, so whatever is in there now was
    // changed after it and must survive.
    if (clearPending_) {
        values_.clear();
        keptAsRead_.clear();
    }
    for (const auto& [key, value] : pending_) {
        keptAsRead_.erase(key);
        if (value) {
            values_.insert_or_assign(key, *value);
        } else {
            values_.erase(key);
        }
    }
}

void PrefsStore::Reload() {
    Load();
    ApplyPending();
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const int* v = std::get_if<int>(&it->second)) {
            return *v;
        }
    }
    return defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // The kind must match exactly: a 3 in the file is an int, and asking for it as a float
        // gives the default.
        if (const float* v = std::get_if<float>(&it->second)) {
            return *v;
        }
    }
    return defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second)) {
            return *v;
        }
    }
    return std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Store(key, value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    // JSON has no number for NaN or infinity; the library would write null, which Load cannot read
    // back as a float.
    if (!std::isfinite(value)) {
        Log::Warning("Preference \"" + std::string(key) + "\" was not set: " + std::to_string(value) +
                     " is not a finite number");
        return;
    }
    Store(key, value);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    // The file is UTF-8; bad bytes become U+FFFD now, so what is read back is what is saved.
    const std::string quoted = nlohmann::json(std::string(value)).dump(-1, ' ', false, REPLACE_BAD_UTF8);
    std::string text = nlohmann::json::parse(quoted).get<std::string>();
    if (text != value) {
        Log::Warning("Preference \"" + std::string(key) +
                     "\" is not UTF-8 text; its bad bytes were replaced");
    }
    Store(key, std::move(text));
}

void PrefsStore::Store(std::string_view key, Value value) {
    if (const auto kept = keptAsRead_.find(key); kept != keptAsRead_.end()) {
        keptAsRead_.erase(kept);
    } else if (const auto it = values_.find(key); it != values_.end() && it->second == value) {
        return;  // settings applied again at start-up store what is already there
    }
    values_.insert_or_assign(std::string(key), value);
    pending_.insert_or_assign(std::string(key), std::move(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end() || keptAsRead_.find(key) != keptAsRead_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    values_.erase(std::string(key));
    keptAsRead_.erase(std::string(key));
    // Recorded even when this store does not hold the key: another copy may have saved it.
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

void PrefsStore::DeleteAll() {
    values_.clear();
    keptAsRead_.clear();
    // Earlier changes no longer matter once everything goes; later ones are replayed over the
    // empty store.
    pending_.clear();
    clearPending_ = true;
}

bool PrefsStore::Flush() {
    // A store that the file already holds as it is costs no write: every start applies the stored
    // settings again, each with its own flush, and a phone's flash pays for every sync.
    if (!Dirty() && onDisk_) {
        return true;
    }
    return Update(nullptr);
}

bool PrefsStore::Update(const std::function<void(PrefsStore&)>& change) {
    bool saved = false;
    int failure = 0;
    {
        const std::optional<FileLock> lock = LockForUpdate(fs_, file_);
        // Taken at once, since the reload and the caller's change may overwrite errno.
        failure = errno;
        if (lock) {
            Reload();
        }
        // Without the lock the change is still made here, kept for the next flush like a failed write.
        if (change) {
            change(*this);
        }
        if (lock) {
            // Reload has just refreshed onDisk_, so a change that altered nothing skips the write
            // only if the file was there and readable.
            saved = (!Dirty() && onDisk_) || WriteLocked();
            failure = errno;
        }
    }
    // Told once the lock is let go: a listener may save again.
    if (!saved) {
        // Failed reads the reason from errno, so it is put back first.
        errno = failure;
        return Failed();
    }
    return true;
}

bool PrefsStore::WriteLocked() {
    nlohmann::json json = nlohmann::json::object();
    // A key is in keptAsRead_ or in values_, not in both: Store and ApplyPending drop the kept
    // text when they set a value. The order of these two loops therefore does not matter.
    for (const auto& [key, text] : keptAsRead_) {
        json[key] = nlohmann::json::parse(text);
    }
    for (const auto& [key, value] : values_) {
        std::visit([&, k = key](const auto& v) { json[k] = v; }, value);
    }
    // Keys are the callers' text too.
    if (!WriteFileAtomic(fs_, file_, json.dump(-1, ' ', false, REPLACE_BAD_UTF8))) {
        return false;
    }
    pending_.clear();
    clearPending_ = false;
    onDisk_ = true;
    return true;
}

bool PrefsStore::Failed() {
    // Copies errno before logging, which may change it.
    const SaveFailure failure{file_, errno};
    ++failedSaves_;
    Log::Error("Preferences were not saved");
    m_SaveDidFail.Invoke(failure);
    return false;
}

}  // namespace sixdice
