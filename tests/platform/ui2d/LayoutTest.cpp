/*
 * Checks the arithmetic that places interface elements, from the single rectangle up to a whole
 * page. A rectangle is computed from its parent's by anchors, pivot, offset and extra size; the
 * scaler turns the window size into one factor; and the canvas combines both to give rectangles in
 * window pixels. The first two parts are tested alone with tables of cases, the last through a
 * fixture whose canvas is resized while its elements stay the same.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui2d/CanvasScaler.h"

namespace sixdice::ui2d {
namespace {

// Compares with a small tolerance, because scaled positions pick up rounding errors in float
// arithmetic.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct RectCase {
    std::string what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;
};

TEST(RectTransformTest, PlacesInsideItsParent) {
    // The parent does not start at zero and is not square, so a forgotten offset or swapped axes
    // would show. For the first case the anchor point is 10 + 100 = 110 and 20 + 50 = 70; taking
    // off half of 50 x 20 gives 85 and 60.
    const Rect parent{10.0f, 20.0f, 200.0f, 100.0f};
    const std::vector<RectCase> cases = {
        {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}, {85, 60, 50, 20}},
        {"centred and moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -5}, {50, 20}, {95, 55, 50, 20}},
        {"top-left pinned", {0, 0}, {0, 0}, {0, 0}, {4, 6}, {30, 30}, {14, 26, 30, 30}},
        {"bottom-right pinned", {1, 1}, {1, 1}, {1, 1}, {-4, -6}, {30, 30}, {176, 84, 30, 30}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {10, 20, 200, 100}},
        {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {20, 25, 180, 90}},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 15}, {10, 20, 200, 15}},
        {"right half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {110, 20, 100, 100}},
        {"pivot off the anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {40, 10}, {110, 60, 40, 10}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform probe;
        probe.anchorMin = c.anchorMin;
        probe.anchorMax = c.anchorMax;
        probe.pivot = c.pivot;
        probe.anchoredPosition = c.anchoredPosition;
        // The size is added to the span between the anchors. With equal anchors it is the size
        // itself; when stretched, -20 makes the width 200 - 20 = 180.
        probe.sizeDelta = c.sizeDelta;
        // The rectangle needs no entity or canvas, since it depends on these five fields and the
        // parent alone.
        ExpectRect(probe.RectIn(parent), c.expected);
    }
}

struct ScaleCase {
    std::string what;
    CanvasScaler::Mode mode;
    float match;
    Vec2 window;
    float expected;
};

TEST(CanvasScalerTest, ScaleFactorForWindowShapes) {
    using Mode = CanvasScaler::Mode;
    // Expand takes the smaller ratio to the 540 x 960 reference: 1280 x 720 gives 2.37 and 0.75,
    // so 0.75. Halfway between ratios of 2 and 0.5 is 1 and not 1.25, because the logarithms are
    // averaged. A window without area gives 1, which keeps later divisions by the scale valid.
    const std::vector<ScaleCase> cases = {
        {"reference window", Mode::Expand, 0, {540, 960}, 1.0f},
        {"phone at twice the reference", Mode::Expand, 0, {1080, 1920}, 2.0f},
        {"tall phone fits its width", Mode::Expand, 0, {1080, 2400}, 2.0f},
        {"wide desktop window fits its height", Mode::Expand, 0, {1280, 720}, 0.75f},
        {"match width", Mode::MatchWidthOrHeight, 0, {1080, 2400}, 2.0f},
        {"match height", Mode::MatchWidthOrHeight, 1, {1080, 2400}, 2.5f},
        {"halfway in log space", Mode::MatchWidthOrHeight, 0.5f, {1080, 480}, 1.0f},
        {"constant pixel size", Mode::ConstantPixelSize, 0, {1080, 2400}, 1.0f},
        {"minimised window", Mode::Expand, 0, {0, 0}, 1.0f},
        {"minimised window, match mode", Mode::MatchWidthOrHeight, 0.5f, {0, 960}, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasScaler scaler;
        scaler.mode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactor(c.window), c.expected, 1e-5f);
    }
}

struct WindowCase {
    Vec2 window;
    float scale;
    Vec2 canvasSize;
};

// A page layout seen in several windows: a full-width header, a centred panel, a corner button.
TEST_F(UiFixture, LayoutFollowsTheWindow) {
    Entity& header = scene.CreateEntity("Header", &root);
    auto& headerRect = header.AddComponent<RectTransform>();
    headerRect.anchorMin = Vec2(0, 0);
    headerRect.anchorMax = Vec2(1, 0);
    headerRect.pivot = Vec2(0.5f, 0);
    // The anchors span the full width, so 0 adds nothing to it, while 80 is the whole height.
    headerRect.sizeDelta = Vec2(0, 80);
    Entity& panel = Element("Panel", nullptr, Vec2(0.5f), Vec2(400, 300));
    // Anchor and pivot are both the bottom right corner, so the left edge lies 16 + 64 = 80 units
    // from the window's right side.
    Entity& corner = Element("Corner", nullptr, Vec2(1, 1), Vec2(64, 64), Vec2(-16, -16));
    Entity& inPanel = Element("InPanel", &panel, Vec2(0, 0), Vec2(100, 50), Vec2(10, 10));

    const std::vector<WindowCase> cases = {
        {{540, 960}, 1.0f, {540, 960}},
        {{1080, 1920}, 2.0f, {540, 960}},
        {{1080, 2400}, 2.0f, {540, 1200}},
        {{720, 1280}, 720.0f / 540.0f, {540, 960}},
        {{1280, 720}, 0.75f, {1280.0f / 0.75f, 960}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        // The elements are built once and only the window changes, so no rectangle may be kept
        // from the previous size.
        canvas.SetWindowSize(c.window);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
        // The canvas size is the window divided by the scale; 1280 / 0.75 gives about 1706.7 units
        // of width.
        EXPECT_NEAR(canvas.Size().x, c.canvasSize.x, 1e-2f);
        EXPECT_NEAR(canvas.Size().y, c.canvasSize.y, 1e-2f);
        const float s = c.scale;
        ExpectRect(*canvas.WindowRectOf(header), {0, 0, c.window.x, 80 * s});
        ExpectRect(*canvas.WindowRectOf(panel),
                   {c.window.x / 2 - 200 * s, c.window.y / 2 - 150 * s, 400 * s, 300 * s});
        ExpectRect(*canvas.WindowRectOf(corner), {c.window.x - 80 * s, c.window.y - 80 * s, 64 * s, 64 * s});
        // The panel starts 200 units left of the centre and 150 above it; the inset of 10 makes
        // that 190 and 140.
        ExpectRect(*canvas.WindowRectOf(inPanel),
                   {c.window.x / 2 - 190 * s, c.window.y / 2 - 140 * s, 100 * s, 50 * s});
    }
}

TEST_F(UiFixture, AnchoredPositionSlidesAPanelAndScaleGrowsItAboutThePivot) {
    Entity& panel = Element("Panel", nullptr, Vec2(0.5f), Vec2(200, 100));
    auto& placement = *panel.GetComponent<RectTransform>();
    placement.anchoredPosition = Vec2(-540, 0);
    // One canvas width to the left: 270 - 540 - 100 = -370. The rectangle is not clamped to the
    // window.
    ExpectRect(*canvas.WindowRectOf(panel), {-370, 430, 200, 100});
    placement.anchoredPosition = Vec2(0, 0);
    ExpectRect(*canvas.WindowRectOf(panel), {170, 430, 200, 100});

    Entity& child = Element("Child", &panel, Vec2(0, 0), Vec2(20, 10));
    panel.SetLocalScale(Vec3(2.0f, 2.0f, 1.0f));
    // The centre stays at 270, 480 while the size doubles, so the corner moves to 270 - 200 = 70
    // and 480 - 100 = 380.
    ExpectRect(*canvas.WindowRectOf(panel), {70, 380, 400, 200});
    // The child inherits the scale and stays in the panel's corner.
    ExpectRect(*canvas.WindowRectOf(child), {70, 380, 40, 20});
}

TEST_F(UiFixture, EntityWithoutPlacementTakesItsParentsRectangle) {
    Entity& panel = Element("Panel", nullptr, Vec2(0, 0), Vec2(200, 100), Vec2(10, 10));
    // Has no placement of its own, so it must hand the panel's rectangle on to its children.
    Entity& group = scene.CreateEntity("Group", &panel);
    Entity& inner = Element("Inner", &group, Vec2(1, 1), Vec2(20, 20));
    ExpectRect(*canvas.WindowRectOf(group), {10, 10, 200, 100});
    // The bottom right corner of the panel is 210, 110; taking off 20 each way gives 190, 90.
    ExpectRect(*canvas.WindowRectOf(inner), {190, 90, 20, 20});

    Entity& elsewhere = scene.CreateEntity("Elsewhere");
    // This entity is outside the canvas tree, so there is no rectangle at all instead of an empty
    // one.
    EXPECT_FALSE(canvas.WindowRectOf(elsewhere).has_value());
}

}  // namespace
}  // namespace sixdice::ui2d
