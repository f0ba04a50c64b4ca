/*
 * Connects the game to the application around it: version text, focus, a persistent device id and
 * opening web addresses. Callers go through a shared slot that falls back to a headless
 * implementation while nothing is installed. Both implementations put addresses through the same
 * check, but the desktop one passes them to SDL while the headless one only records them. The
 * desktop id is read from its file on first request, or created there, and then cached in the
 * object.
 */
#include "platform/services/AppServices.h"

#include <SDL_error.h>
#include <SDL_misc.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

#if defined(__linux__) && !defined(__ANDROID__)
// SDL hands the address to xdg-open in a child of a child, so a missing launcher is never reported
// back: look for it first.
bool HasUrlLauncher() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    // Walks PATH folder by folder. "/usr/bin::/bin" gives "/usr/bin", an empty entry that is
    // skipped, then "/bin".
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        if (!folder.empty() && ::access((folder + "/xdg-open").c_str(), X_OK) == 0) {
            return true;
        }
        // The last folder has no colon after it; npos + 1 would wrap to 0 and search that same
        // folder for ever.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}
#else
bool HasUrlLauncher() {
    return true;
}
#endif

AppServices*& CurrentSlot() {
    static AppServices* services = nullptr;
    return services;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Accepts exactly 32 hex digits in either case; a file with a line break after the id has 33
// characters and is rejected.
bool IsDeviceId(std::string_view id) {
    if (id.size() != 32) {
        return false;
    }
    for (char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

AppServices& AppServices::Current() {
    if (CurrentSlot() == nullptr) {
        // The fallback is not put in the slot, so a later SetCurrent still takes over; being
        // static, it keeps its state between calls.
        static HeadlessAppServices headless;
        return headless;
    }
    return *CurrentSlot();
}

void AppServices::SetCurrent(AppServices* services) {
    CurrentSlot() = services;
}

bool IsOpenableWebAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWith(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWith(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') {
        return false;
    }
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; unsigned, they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

std::string LoadOrCreateDeviceId(FileSystem& fs, const std::filesystem::path& file) {
    // A missing file leads quietly to a new id; one with malformed content is logged first and
    // then overwritten.
    if (const std::optional<std::string> stored = fs.ReadFile(file)) {
        if (IsDeviceId(*stored)) {
            return *stored;
        }
        Log::Warning("Device id file " + file.string() + " is unreadable; making a new id");
    }
    return CreateDeviceId(fs, file);
}

std::string CreateDeviceId(FileSystem& fs, const std::filesystem::path& file) {
    std::random_device entropy;
    // Two draws fill the upper and lower half of the 64-bit seed.
    std::mt19937_64 engine((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        id += HEX[engine() % 16];
    }
    // The id is returned even if the write failed, so the caller still has one for this run.
    if (!WriteFileAtomic(fs, file, id)) {
        Log::Error("Device id could not be kept; it changes on the next start");
    }
    return id;
}

DesktopAppServices::DesktopAppServices(std::filesystem::path deviceIdFile)
    : deviceIdFile_(std::move(deviceIdFile)) {}

std::string DesktopAppServices::VersionText() const {
    return SIXDICE_VERSION;
}

std::string DesktopAppServices::DeviceUniqueIdentifier() {
    // Empty means not loaded yet; a loaded or created id has 32 characters, so the file is
    // consulted only once.
    if (deviceId_.empty()) {
        deviceId_ = LoadOrCreateDeviceId(FileSystem::Disk(), deviceIdFile_);
    }
    return deviceId_;
}

std::string DesktopAppServices::RenewDeviceUniqueIdentifier() {
    deviceId_ = CreateDeviceId(FileSystem::Disk(), deviceIdFile_);
    return deviceId_;
}

bool DesktopAppServices::OpenUrl(std::string_view url) {
    if (!IsOpenableWebAddress(url)) {
        Log::Error("Refused to open \"" + std::string(url) + "\": not a web address");
        return false;
    }
    // SDL hands the address to the system's browser (xdg-open on a desktop, the platform's own
    // launcher on a phone) as one argument, never through a shell.
    const std::string address(url);
    if (!HasUrlLauncher()) {
        Log::Error("Could not open " + address + ": there is no web browser launcher (xdg-open) here");
        return false;
    }
    // SDL reports success as 0.
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::Error("Could not open " + address + " in the system browser: " + SDL_GetError());
        return false;
    }
    return true;
}

std::string HeadlessAppServices::VersionText() const {
    return SIXDICE_VERSION;
}

std::string HeadlessAppServices::RenewDeviceUniqueIdentifier() {
    // Counts up instead of drawing at random, so results are repeatable: "headless-device-1", then
    // "headless-device-2".
    deviceId_ = "headless-device-" + std::to_string(++renewals_);
    return deviceId_;
}

bool HeadlessAppServices::OpenUrl(std::string_view url) {
    if (!IsOpenableWebAddress(url)) {
        Log::Error("Refused to open \"" + std::string(url) + "\": not a web address");
        return false;
    }
    opened_.emplace_back(url);
    return true;
}

}  // namespace sixdice
