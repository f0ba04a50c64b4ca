#include "platform/core/PrefsStore.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {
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
    if (!fs_.Exists(file_)) {
        return;
    }
    const std::optional<std::string> text = fs_.ReadFile(file_);
    nlohmann::json json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!text || json.is_discarded() || !json.is_object()) {
        Log::Error("Preferences file " + file_.string() + " is unreadable; starting with defaults");
        KeepCorruptCopy(fs_, file_);
        return;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                values_[key] = static_cast<int>(v);
                continue;
            }
        } else if (value.is_number_float()) {
            values_[key] = value.get<float>();
            continue;
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
            continue;
        }
        Log::Warning("Preference \"" + key + "\" has a value of the wrong kind; ignored");
    }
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
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
    dirty_ = true;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

bool PrefsStore::Flush() {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        std::visit([&, k = key](const auto& v) { json[k] = v; }, value);
    }
    if (!WriteFileAtomic(fs_, file_, json.dump())) {
        Log::Error("Preferences were not saved");
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace sixdice
