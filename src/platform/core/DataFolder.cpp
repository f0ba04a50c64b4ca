/*
 * Decides which folders player files and authored data come from, and loads authored JSON. Paths
 * are worked out afresh on each call, so a changed environment variable or override applies from
 * the next call. An override for the player folder wins over the environment.
 */
#include "platform/core/DataFolder.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {
// A function-local static is built on first use, so it is ready even if another static's
// initialiser asks for the path.
std::optional<std::filesystem::path>& Override() {
    static std::optional<std::filesystem::path> path;
    return path;
}

bool NonEmpty(const char* s) {
    return s != nullptr && s[0] != '\0';
}
}  // namespace

// Takes the variables as arguments, so the order of choice can be exercised without touching the
// environment. An empty string counts as unset, and with none set the folder falls under the
// current directory.
std::filesystem::path DataFolder::Resolve(const char* dataDirEnv, const char* xdgDataHome, const char* home) {
    if (NonEmpty(dataDirEnv)) {
        return dataDirEnv;
    }
    if (NonEmpty(xdgDataHome)) {
        return std::filesystem::path(xdgDataHome) / "sixdice";
    }
    if (NonEmpty(home)) {
        return std::filesystem::path(home) / ".local" / "share" / "sixdice";
    }
    return std::filesystem::current_path() / "sixdice-data";
}

std::filesystem::path DataFolder::Path() {
    if (Override()) {
        return *Override();
    }
    return Resolve(std::getenv("SIXDICE_DATA_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

void DataFolder::SetOverride(const std::filesystem::path& path) {
    Override() = path;
}

void DataFolder::ClearOverride() {
    Override().reset();
}

std::filesystem::path AssetFolder::Path() {
    const char* env = std::getenv("SIXDICE_ASSETS");
    if (NonEmpty(env)) {
        return env;
    }
    return SIXDICE_SOURCE_ASSETS;
}

std::optional<nlohmann::json> AssetFolder::LoadJson(std::string_view relative) {
    const std::filesystem::path path = File(relative);
    const std::optional<std::string> text = FileSystem::Disk().ReadFile(path);
    if (!text) {
        Log::Error("Missing data file " + path.string());
        return std::nullopt;
    }
    // The false argument turns off parse exceptions; bad text gives a discarded value instead,
    // tested next.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        Log::Error("Malformed data file " + path.string());
        return std::nullopt;
    }
    return json;
}

}  // namespace sixdice
