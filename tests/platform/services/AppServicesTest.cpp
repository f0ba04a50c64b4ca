/*
 * Checks which addresses may be handed to a browser, what the headless services remember, and how
 * a device id is stored. The address check comes before opening: a refused address is logged and
 * not remembered. The device id lives in a file that is read back on later calls and written anew
 * when its content is unusable.
 */
#include "platform/services/AppServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

TEST(AppServicesTest, OnlyWebAddressesAreOpenable) {
    // The refused addresses have another scheme, no host, white space, or text before the scheme
    // that a launched program could take for an option.
    const std::pair<const char*, bool> cases[] = {
        {"https://forum.example.org/sixdice", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"--new-window https://example.org", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) {
        EXPECT_EQ(IsOpenableWebAddress(url), ok) << url;
    }
}

TEST(AppServicesTest, HeadlessRemembersWhatItWasAskedToOpen) {
    HeadlessAppServices services;
    LogCapture log;
    EXPECT_TRUE(services.OpenUrl("https://example.org/forum"));
    EXPECT_FALSE(services.OpenUrl("ftp://example.org"));
    ASSERT_EQ(services.OpenedUrls().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a web address"));
    EXPECT_FALSE(services.VersionText().empty());
    services.SetFocus(false);
    EXPECT_FALSE(services.HasFocus());
}

TEST(AppServicesTest, DeviceIdIsKeptAndABrokenOneReplaced) {
    // The random suffix keeps runs from finding each other's file, so the first call starts
    // without an id.
    const auto dir =
        std::filesystem::temp_directory_path() / ("sixdice-device-" + std::to_string(std::random_device{}()));
    const auto file = dir / "device-id";
    const std::string first = LoadOrCreateDeviceId(FileSystem::Disk(), file);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(LoadOrCreateDeviceId(FileSystem::Disk(), file), first);
    { std::ofstream(file) << "garbage"; }
    // Capturing starts after the file is damaged, so the warning belongs to the next call.
    LogCapture log;
    const std::string replaced = LoadOrCreateDeviceId(FileSystem::Disk(), file);
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, "garbage");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unreadable"));
    // The replacement was written to the file and not just returned.
    EXPECT_EQ(LoadOrCreateDeviceId(FileSystem::Disk(), file), replaced);
}

}  // namespace
}  // namespace sixdice
