#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sixdice {

class FileSystem;

// What the game asks of the application around it: focus, version, a device id, the browser.
class AppServices {
public:
    virtual ~AppServices() = default;

    virtual bool HasFocus() const = 0;
    // Told by the window (or the phone) whenever the application gains or loses focus.
    virtual void SetFocus(bool focused) = 0;
    virtual std::string VersionText() const = 0;
    // Stable across runs of this installation.
    virtual std::string DeviceUniqueIdentifier() = 0;
    // Replaces the id with a new random one, kept from now on, and returns it. Services that cannot
    // make one keep the id they have.
    virtual std::string RenewDeviceUniqueIdentifier() { return DeviceUniqueIdentifier(); }
    // Only web addresses (http, https) are handed on; false when refused or when nothing could open it.
    virtual bool OpenUrl(std::string_view url) = 0;

    // The services the game uses; headless ones until the app installs its own.
    static AppServices& Current();
    static void SetCurrent(AppServices* services);
};

// A web address safe to hand to the system: http(s) scheme, a host, no spaces or control characters.
bool IsOpenableWebAddress(std::string_view url);

// Reads the id kept in `file`, or makes a new random one and keeps it there.
std::string LoadOrCreateDeviceId(FileSystem& fs, const std::filesystem::path& file);
// Makes a new random id and keeps it in `file`.
std::string CreateDeviceId(FileSystem& fs, const std::filesystem::path& file);

// The desktop application: focus follows the window, links open in the system browser.
class DesktopAppServices final : public AppServices {
public:
    explicit DesktopAppServices(std::filesystem::path deviceIdFile);

    void SetFocus(bool focused) override { focused_ = focused; }
    bool HasFocus() const override { return focused_; }
    std::string VersionText() const override;
    std::string DeviceUniqueIdentifier() override;
    std::string RenewDeviceUniqueIdentifier() override;
    bool OpenUrl(std::string_view url) override;

private:
    std::filesystem::path deviceIdFile_;
    std::string deviceId_;
    bool focused_ = true;
};

// No window and no browser: focus is whatever the caller sets, opened addresses are remembered.
class HeadlessAppServices final : public AppServices {
public:
    void SetFocus(bool focused) override { focused_ = focused; }
    bool HasFocus() const override { return focused_; }
    std::string VersionText() const override;
    std::string DeviceUniqueIdentifier() override { return deviceId_; }
    std::string RenewDeviceUniqueIdentifier() override;
    bool OpenUrl(std::string_view url) override;
    const std::vector<std::string>& OpenedUrls() const { return opened_; }

private:
    bool focused_ = true;
    std::string deviceId_ = "headless-device";
    int renewals_ = 0;
    std::vector<std::string> opened_;
};

}  // namespace sixdice
