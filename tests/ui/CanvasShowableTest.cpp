/*
 * Steps a CanvasShowable frame by frame and checks where its panel stands, which events fire and
 * when callbacks run. MakePanel puts the panel at one end of its slide and hooks listeners that
 * write event names into one shared list, so their order can be compared. A frame is 1/64 s, which
 * binary floating point holds exactly, so 32 frames make exactly half a second and the last frame
 * of a slide can be tested without tolerance. The tests cover full slides, calls that change
 * nothing, a reversal midway and a panel that has no placement.
 */
#include "ui/pages/CanvasShowable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

class CanvasShowableTest : public UiTest {
protected:
    // A panel authored at (10, 900) that slides up by 600 to (10, 300), or the reverse.
    CanvasShowable& MakePanel(bool startsShowing, AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1)) {
        Entity& panel =
            Pinned("Panel", nullptr, Vec2(0.0f), Vec2(200, 100), startsShowing ? visible : hidden);
        // The panel is authored at the end it starts from, and the component works out the other
        // end from the offset. The offset points from hidden to visible: (10, 300) - (10, 900) =
        // (0, -600). If isShowing disagreed with the authored place, both ends would be wrong.
        ShowableSettings settings;
        settings.showOffset = visible - hidden;
        settings.movementCurve = std::move(curve);
        settings.isShowing = startsShowing;
        auto& showable = panel.AddComponent<CanvasShowable>(settings);
        // Overwritten on each call, so a test that builds several panels reads the position of the
        // latest one.
        rect = panel.GetComponent<ui2d::RectTransform>();
        showable.m_WillShow.AddListener([this] { events.push_back("WillShow"); });
        showable.m_OnShow.AddListener([this] { events.push_back("OnShow"); });
        showable.m_WillHide.AddListener([this] { events.push_back("WillHide"); });
        showable.m_OnHide.AddListener([this] { events.push_back("OnHide"); });
        return showable;
    }

    Vec2 hidden{10.0f, 900.0f};
    Vec2 visible{10.0f, 300.0f};
    ui2d::RectTransform* rect = nullptr;
    std::vector<std::string> events;
};

TEST_F(CanvasShowableTest, PlacesComeFromWhereThePanelIsAuthored) {
    for (const bool startsShowing : {false, true}) {
        CanvasShowable& showable = MakePanel(startsShowing);
        EXPECT_EQ(showable.HiddenPosition(), hidden) << startsShowing;
        EXPECT_EQ(showable.VisiblePosition(), visible) << startsShowing;
        EXPECT_EQ(showable.IsShowing(), startsShowing);
        EXPECT_FALSE(showable.IsMoving());
    }
}

TEST_F(CanvasShowableTest, SlidesEndExactlyOnTheFirstFrameAtHalfASecondEvenWhenGameTimeIsPaused) {
    struct Case {
        bool show;
        float timeScale;
    };
    // The panel starts in the opposite state each time, since a call for the state it already has
    // would start no slide. The event list outlives each case and is cleared for that reason. The
    // cases with time scale 0 pass only if the slide runs on time that the scale does not touch.
    for (const Case& c : {Case{true, 1.0f}, Case{true, 0.0f}, Case{false, 1.0f}, Case{false, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << " timeScale " << c.timeScale);
        events.clear();
        scene.SetTimeScale(c.timeScale);
        CanvasShowable& showable = MakePanel(!c.show);
        const Vec2 target = c.show ? visible : hidden;
        if (c.show) {
            showable.Show();
        } else {
            showable.Hide();
        }
        EXPECT_TRUE(showable.IsMoving());
        // The state flips as soon as the call is made, while the panel still stands at its old
        // place.
        EXPECT_EQ(showable.IsShowing(), c.show);
        Frames(31);  // 31/64 s
        EXPECT_TRUE(showable.IsMoving());
        EXPECT_NE(rect->anchoredPosition, target);
        Frames(1);  // exactly 0.5 s
        EXPECT_FALSE(showable.IsMoving());
        EXPECT_EQ(rect->anchoredPosition, target);
        const std::vector<std::string> expected = c.show ? std::vector<std::string>{"WillShow", "OnShow"}
                                                         : std::vector<std::string>{"WillHide", "OnHide"};
        EXPECT_EQ(events, expected);
    }
}

TEST_F(CanvasShowableTest, ThePositionFollowsTheAuthoredCurveUnclamped) {
    // An overshooting curve: the panel passes its target half-way and comes back.
    AnimationCurve overshoot({Keyframe{0, 0, 0, 0}, Keyframe{0.5f, 1.25f, 0, 0}, Keyframe{1, 1, 0, 0}});
    CanvasShowable& showable = MakePanel(false, overshoot);
    showable.Show();
    Frames(16);  // t = 0.5
    // 900 + (300 - 900) * 1.25 = 150, which is 150 beyond the target of 300. Clamping the curve's
    // value to 1 would stop the panel at 300 here.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, hidden.y + (visible.y - hidden.y) * 1.25f);
    Frames(16);
    EXPECT_EQ(rect->anchoredPosition, visible);
}

TEST_F(CanvasShowableTest, CallsThatChangeNothingDoNothing) {
    CanvasShowable& showable = MakePanel(false);
    bool called = false;
    // The panel is already hidden, so the callback is dropped rather than called at once or later.
    // The 40 frames outlast a full slide, so a late call would be noticed.
    showable.Hide([&] { called = true; });
    Frames(40);
    EXPECT_FALSE(called);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(rect->anchoredPosition, hidden);

    showable.Show();
    Frames(40);
    events.clear();
    showable.Show();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(showable.IsMoving());

    // This hide does change the state, so its callback waits for the slide's last frame, the 32nd.
    showable.Hide([&] { called = true; });
    Frames(31);
    EXPECT_FALSE(called);
    Frames(1);
    EXPECT_TRUE(called);
}

TEST_F(CanvasShowableTest, ShowDuringAHideStartsFromWhereThePanelStandsAndTakesTheFullDuration) {
    CanvasShowable& showable = MakePanel(true);
    bool hideCallback = false;
    showable.Hide([&] { hideCallback = true; });
    Frames(16);
    // Half of the way from 300 to 900 is 600. The new slide runs from there to 300 over a full 32
    // frames, so 16 frames later the panel is at 450.
    const Vec2 midway = rect->anchoredPosition;
    EXPECT_FLOAT_EQ(midway.y, (visible.y + hidden.y) / 2.0f);

    showable.Show();
    EXPECT_TRUE(showable.IsShowing());
    EXPECT_TRUE(showable.IsMoving());
    // The show replaces the running hide. Two slides at once would both write the position.
    EXPECT_EQ(showable.RunningTaskCount(), 1u);
    Frames(16);  // half of a full slide from the midway point
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, (midway.y + visible.y) / 2.0f);
    Frames(16);
    EXPECT_EQ(rect->anchoredPosition, visible);
    EXPECT_FALSE(showable.IsMoving());
    // Longer than the rest of the interrupted hide, so its callback or OnHide would have shown up
    // by now if it were still pending.
    Frames(40);
    EXPECT_FALSE(hideCallback);
    EXPECT_EQ(events, (std::vector<std::string>{"WillHide", "WillShow", "OnShow"}));
}

TEST_F(CanvasShowableTest, APanelWithoutPlacementIsReportedAndDoesNotCrash) {
    LogCapture log;
    Entity& bare = scene.CreateEntity("Bare", &root);
    auto& showable = bare.AddComponent<CanvasShowable>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CanvasShowable on Bare has no RectTransform to slide"));
    showable.Show();
    Frames(1);
    // Without a RectTransform there is nothing to slide, yet the showing state still changes and
    // no movement is left pending.
    EXPECT_TRUE(showable.IsShowing());
    EXPECT_FALSE(showable.IsMoving());
}

}  // namespace
}  // namespace sixdice
