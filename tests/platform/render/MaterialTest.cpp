/*
 * Checks that a material's string names and its plain fields reach the same state, that copies are
 * independent, and that unknown names warn without changing it.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Material.h"

namespace sixdice::render {
namespace {

TEST(Material, EmissionKeywordAndColourWorkByTheirNames) {
    Material material;
    EXPECT_FALSE(material.IsKeywordEnabled("_EMISSION"));
    material.SetColor("_EmissionColor", Rgba8(75, 75, 75));
    material.EnableKeyword("_EMISSION");
    EXPECT_TRUE(material.IsKeywordEnabled("_EMISSION"));
    // Byte colours are stored as fractions of 255, so 75 reads back as about 0.294.
    EXPECT_NEAR(material.GetColor("_EmissionColor").r, 75.0f / 255.0f, 1e-6f);
    material.DisableKeyword("_EMISSION");
    EXPECT_FALSE(material.emissionEnabled);
}

TEST(Material, ACopyIsIndependentSoATintedCopyLeavesTheOriginal) {
    Material original;
    original.color = Rgba8(200, 200, 200);
    Material tinted = original;
    // Multiplying works per channel: red stays at 200 / 255 because 255 counts as 1, while green
    // drops to about 0.394.
    tinted.SetColor("_Color", original.GetColor("_Color") * Rgba8(255, 128, 128));
    EXPECT_NEAR(original.color.g, 200.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(tinted.color.r, 200.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(tinted.color.g, 200.0f / 255.0f * 128.0f / 255.0f, 1e-6f);
}

TEST(Material, UnknownNamesWarnAndChangeNothing) {
    Material material;
    const Material before = material;
    LogCapture log;
    material.SetColor("_Glow", Vec4(1.0f));
    material.EnableKeyword("_NORMALMAP");
    EXPECT_EQ(material.GetColor("_Glow"), Vec4(0.0f));
    EXPECT_FALSE(material.HasProperty("_Glow"));
    EXPECT_TRUE(material.HasProperty("_Color"));
    // The three are SetColor, EnableKeyword and GetColor; HasProperty answers without a warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(material.color, before.color);
    EXPECT_FALSE(material.emissionEnabled);
}

}  // namespace
}  // namespace sixdice::render
