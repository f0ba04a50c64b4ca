/*
 * Renders labels with TextRasterizer and inspects the pixels, then takes one font face away to see
 * that only that face stops working.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/TextRasterizer.h"

namespace sixdice::render {
namespace {

TEST(TextRasterizer, RendersWhiteGlyphsWithCoverageInAlpha) {
    TextRasterizer text;
    ASSERT_TRUE(text.Available());
    const Image small = text.Render("To Win: 10,000", 16, false);
    const Image large = text.Render("To Win: 10,000", 48, true);
    ASSERT_TRUE(small.IsWhole());
    ASSERT_TRUE(large.IsWhole());
    // 48 is three times 16, so asking for just over double leaves room for rounding and for the
    // different face.
    EXPECT_GT(large.width, small.width * 2);
    EXPECT_GT(large.height, small.height * 2);
    int covered = 0;
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            const std::uint8_t* p = large.Pixel(x, y);
            if (p[3] > 128) {
                ++covered;
                // Coverage belongs in alpha alone, so the colour stays full white on partly
                // covered pixels too.
                EXPECT_EQ(p[0], 255);
            }
        }
    }
    EXPECT_GT(covered, large.width * large.height / 10);
    EXPECT_TRUE(text.Render("", 16, false).Empty());
}

TEST(TextRasterizer, MissingFontIsLoggedOnceAndGivesNoText) {
    FontConfig fonts;
    fonts.regularPath = "/nonexistent/font.ttf";
    LogCapture log;
    TextRasterizer text(fonts);
    EXPECT_TRUE(text.Render("ROLL", 20, false).Empty());
    EXPECT_TRUE(text.Render("PASS", 24, false).Empty());
    // Two failed renders, one error: the missing face is not reported again on its second use.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The other face is still there.
    EXPECT_FALSE(text.Render("ROLL", 20, true).Empty());
}

}  // namespace
}  // namespace sixdice::render
