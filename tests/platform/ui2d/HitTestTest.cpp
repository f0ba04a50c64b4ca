/*
 * Asks the canvas what lies under a pointer and checks that taps go where the picture suggests.
 * The topmost graphic that accepts pointers wins, in the reverse of the drawing order, and a tap
 * on it is then offered to a button on the same entity or above it in the tree. The return value
 * of a tap tells whether the interface took it; if not, it is left to the table behind.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/CanvasGroup.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice::ui2d {
namespace {

class HitTest : public UiFixture {
protected:
    // Both squares share a centre, and Front is created later, so it lies on top of Back.
    HitTest()
        : back(Element("Back", nullptr, Vec2(0.5f), Vec2(300, 300))),
          front(Element("Front", nullptr, Vec2(0.5f), Vec2(100, 100))),
          backImage(back.AddComponent<Image>()),
          frontImage(front.AddComponent<Image>()) {}

    Vec2 middle{270.0f, 480.0f};
    // Back covers x 120 to 420 and Front 220 to 320, so x 150 meets Back alone.
    Vec2 onlyBack{150.0f, 480.0f};
    Entity& back;
    Entity& front;
    Image& backImage;
    Image& frontImage;
};

TEST_F(HitTest, TopmostTargetUnderThePointerWins) {
    EXPECT_EQ(canvas.Raycast(middle), &frontImage);
    EXPECT_EQ(canvas.Raycast(onlyBack), &backImage);
    EXPECT_EQ(canvas.Raycast(Vec2(10.0f, 10.0f)), nullptr);

    // A child draws over its parent, so it is hit first even when its parent is the later sibling.
    Entity& child = Element("Child", &back, Vec2(0.5f), Vec2(20, 20));
    auto& childImage = child.AddComponent<Image>();
    // The child belongs to Back's branch, and that whole branch lies below Front.
    EXPECT_EQ(canvas.Raycast(middle), &frontImage);
    // Taking Back out and putting it in again makes it the last sibling, which lifts it and its
    // child above Front.
    back.SetParent(nullptr);
    back.SetParent(&root, false);
    EXPECT_EQ(canvas.Raycast(middle), &childImage);
}

TEST_F(HitTest, WhatLetsTapsThrough) {
    // Each switch is turned back before the next is tried, so one cause at a time lets the tap
    // through.
    frontImage.raycastTarget = false;
    EXPECT_EQ(canvas.Raycast(middle), &backImage);
    frontImage.raycastTarget = true;

    frontImage.SetEnabled(false);
    EXPECT_EQ(canvas.Raycast(middle), &backImage);
    frontImage.SetEnabled(true);

    front.SetActive(false);
    EXPECT_EQ(canvas.Raycast(middle), &backImage);
    front.SetActive(true);

    auto& group = front.AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(canvas.Raycast(middle), &backImage);
    group.blocksRaycasts = true;

    // Fully transparent still catches: the tap blocker starts its fade-in from alpha 0.
    frontImage.color.a = 0.0f;
    // The draw list skips an item with no opacity, so hit testing cannot rely on what was drawn.
    group.alpha = 0.0f;
    EXPECT_EQ(canvas.Raycast(middle), &frontImage);
}

TEST_F(HitTest, LabelOnAButtonLeavesTheTapToTheButton) {
    auto& button = front.AddComponent<Button>();
    int clicks = 0;
    button.m_OnClick.AddListener([&] { ++clicks; });
    Entity& labelEntity = FullScreen("Label", &front);
    auto& label = labelEntity.AddComponent<TextLabel>();
    label.text = "Roll";

    // A label does not accept pointers unless asked to, so the image behind it is hit.
    EXPECT_EQ(canvas.Raycast(middle), &frontImage);
    EXPECT_TRUE(Tap(middle));
    label.raycastTarget = true;
    EXPECT_EQ(canvas.Raycast(middle), &label);
    // Now the label is hit, and the click has to travel up to the button on its parent.
    EXPECT_TRUE(Tap(middle));
    EXPECT_EQ(clicks, 2);
}

TEST_F(HitTest, FullScreenBlockerSwallowsTapsUntilDisabled) {
    auto& button = back.AddComponent<Button>();
    int clicks = 0;
    button.m_OnClick.AddListener([&] { ++clicks; });
    // Created after Back and Front, so it covers both.
    Entity& blockerEntity = FullScreen("Blocker");
    auto& blocker = blockerEntity.AddComponent<Image>();
    blocker.color = Color{0, 0, 0, 0.4f};

    EXPECT_TRUE(Tap(onlyBack));
    EXPECT_TRUE(Tap(Vec2(5.0f, 5.0f)));  // nothing but the blocker there: still taken from the table
    EXPECT_EQ(clicks, 0);

    // Disabling the image is enough; the entity itself stays active.
    blocker.SetEnabled(false);
    EXPECT_TRUE(Tap(onlyBack));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Tap(Vec2(5.0f, 5.0f)));  // empty space goes to the table
}

TEST_F(HitTest, PageAboveTheBlockerStaysUsable) {
    Entity& blockerEntity = FullScreen("Blocker");
    blockerEntity.AddComponent<Image>().color = Color{0, 0, 0, 0.4f};
    // The order of creation matters: made before the blocker, the page would lie under it and
    // could not be closed.
    Entity& page = Element("Page", nullptr, Vec2(0.5f), Vec2(200, 200));
    page.AddComponent<Image>();
    auto& close = page.AddComponent<Button>();
    int clicks = 0;
    close.m_OnClick.AddListener([&] { ++clicks; });

    EXPECT_TRUE(Tap(middle));
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, SlidingAPanelAwayMovesItsHitArea) {
    // Positive y points down, so Front's centre moves from y 480 to 780 and leaves Back alone in
    // the middle.
    front.GetComponent<RectTransform>()->anchoredPosition = Vec2(0.0f, 300.0f);
    EXPECT_EQ(canvas.Raycast(middle), &backImage);
    EXPECT_EQ(canvas.Raycast(middle + Vec2(0.0f, 300.0f)), &frontImage);
    front.GetComponent<RectTransform>()->anchoredPosition = Vec2(0.0f, 0.0f);
    EXPECT_EQ(canvas.Raycast(middle), &frontImage);
}

TEST_F(HitTest, PointerPositionsAreWindowPixelsUnderAnyScale) {
    // The width ratio is 2 and the height ratio 2.5; the smaller one sets the scale.
    canvas.SetWindowSize(Vec2(1080.0f, 2400.0f));  // scale 2, canvas 540 x 1200
    EXPECT_EQ(canvas.Raycast(Vec2(540.0f, 1200.0f)), &frontImage);
    EXPECT_EQ(canvas.Raycast(Vec2(540.0f + 120.0f, 1200.0f)), &backImage);  // 60 units off centre
    EXPECT_EQ(canvas.Raycast(Vec2(540.0f + 320.0f, 1200.0f)), nullptr);     // 160 units: outside
}

TEST_F(HitTest, InactiveCanvasTakesNothing) {
    // Switching off the root hides the whole tree, so the tap is left to others.
    root.SetActive(false);
    EXPECT_EQ(canvas.Raycast(middle), nullptr);
    EXPECT_FALSE(Tap(middle));
}

}  // namespace
}  // namespace sixdice::ui2d
