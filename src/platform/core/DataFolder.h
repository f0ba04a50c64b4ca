#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sixdice {

// Where the player's files live: --data-dir, else $SIXDICE_DATA_DIR, else $XDG_DATA_HOME/sixdice,
// else ~/.local/share/sixdice.
class DataFolder {
public:
    static std::filesystem::path Path();
    static std::filesystem::path File(std::string_view name) { return Path() / name; }
    static void SetOverride(const std::filesystem::path& path);
    static void ClearOverride();
    static std::filesystem::path Resolve(const char* dataDirEnv, const char* xdgDataHome, const char* home);
};

// Where the authored data (data/ of the source tree) is read from: $SIXDICE_ASSETS, else the source tree.
class AssetFolder {
public:
    static std::filesystem::path Path();
    static std::filesystem::path File(std::string_view relative) { return Path() / relative; }
    // Parses an authored JSON file; logs an error naming the file and returns nothing when it is
    // missing or malformed.
    static std::optional<nlohmann::json> LoadJson(std::string_view relative);
};

}  // namespace sixdice
