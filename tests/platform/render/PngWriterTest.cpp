/*
 * Round-trips a small image through WritePng and ReadPngForTest, then checks that writes which
 * cannot succeed return false and log an error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "PngReader.h"
#include "platform/core/Log.h"
#include "platform/render/PngWriter.h"

namespace sixdice::render {
namespace {

TEST(PngWriter, WritesPixelsThatReadBackTheSame) {
    Image image{3, 2, {}};
    // Red climbs from 0 to 200 while blue falls from 255 to 250, so pixels or channels in the
    // wrong order would show.
    for (int i = 0; i < 6; ++i) {
        image.rgba.insert(image.rgba.end(),
                          {static_cast<std::uint8_t>(i * 40), 7, static_cast<std::uint8_t>(255 - i), 255});
    }
    // The process id keeps test processes that run at the same time off each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("sixdice-png-roundtrip-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(WritePng(image, path.string()));
    const Image back = ReadPngForTest(path.string());
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
    std::filesystem::remove(path);
}

TEST(PngWriter, RefusesEmptyImagesAndUnwritablePathsWithAnError) {
    LogCapture log;
    EXPECT_FALSE(WritePng(Image{}, "/tmp/never.png"));
    EXPECT_FALSE(WritePng(Image{1, 1, {0, 0, 0, 255}}, "/nonexistent-dir/shot.png"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace sixdice::render
