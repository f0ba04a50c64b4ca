/*
 * Checks how pages, the click blocker and the page manager work together on one canvas. Showing a
 * page raises the blocker and plays a paper sound through the main page manager; hiding it plays
 * another sound and lets the blocker fade away. The blocker works by enabling a full-size image
 * that takes taps meant for whatever lies beneath it. Both the blocker's reset and the manager's
 * set-up need a first frame, which is why many tests run one before they act. Slides and fades
 * each last 32 frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestFixture.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/ClickBlockController.h"
#include "ui/pages/PageManager.h"

namespace sixdice {
namespace {

// The canvas root carries the blocker and the page manager; a button stands for the table's HUD
// under the blocker, and two pages sit above it.
class PagesTest : public UiTest {
protected:
    // Built from the bottom of the stack to the top: the button, the blocker over it, then the
    // pages. The blocker and manager components go on the root, an ancestor of the pages, so
    // messages sent upwards from a page reach the blocker.
    PagesTest() {
        Entity& hudButtonEntity = Pinned("HudButton", nullptr, Vec2(0.0f), Vec2(100, 100), Vec2(20, 20));
        hudButtonEntity.AddComponent<ui2d::Image>();
        hudButton = &hudButtonEntity.AddComponent<ui2d::Button>();
        hudButton->m_OnClick.AddListener([this] { ++hudClicks; });

        Entity& blockerEntity = scene.CreateEntity("Blocker", &root);
        // Stretched over the whole root, so an enabled image catches a tap at any point of it.
        blockerEntity.AddComponent<ui2d::RectTransform>().Stretch();
        image = &blockerEntity.AddComponent<ui2d::Image>();
        image->color = ui2d::Color{1, 1, 1, 1};  // the first frame must reset it
        blocker = &root.AddComponent<ClickBlockController>(image);

        pages = &scene.CreateEntity("Pages", &root);
        first = &MakePage("First");
        second = &MakePage("Second");
        manager = &root.AddComponent<PageManager>();
        manager->tapSound = Clip("tap");
        manager->showPaperSound = Clip("paper.show");
        manager->hidePaperSound = Clip("paper.hide");
    }

    CanvasPage& MakePage(const std::string& name) {
        Entity& page = Pinned(name, pages, Vec2(0.5f), Vec2(400, 400), Vec2(0, 960));
        ShowableSettings settings;
        // The page is authored hidden at (0, 960), and the offset brings it to (0, 0) when shown.
        settings.showOffset = Vec2(0, -960);
        return page.AddComponent<CanvasPage>(settings);
    }

    ui2d::Button* hudButton = nullptr;
    int hudClicks = 0;
    ui2d::Image* image = nullptr;
    ClickBlockController* blocker = nullptr;
    Entity* pages = nullptr;
    CanvasPage* first = nullptr;
    CanvasPage* second = nullptr;
    PageManager* manager = nullptr;
};

TEST_F(PagesTest, TheBlockerStartsOffAndTransparent) {
    EXPECT_TRUE(image->Enabled());
    // The image is still enabled, with its authored colour, until the reset on this frame.
    Frames(1);
    EXPECT_FALSE(image->Enabled());
    EXPECT_EQ(image->color, (ui2d::Color{0, 0, 0, 0}));
    // The return value tells whether the UI took the tap, and the click counter tells whether the
    // button got it. The blocker tests need both, because a blocked tap is taken but not counted.
    EXPECT_TRUE(TapOn(hudButton->GetEntity()));
    EXPECT_EQ(hudClicks, 1);
    EXPECT_FALSE(Tap(Vec2(300, 700)));  // nothing there: the tap belongs to the table
}

TEST_F(PagesTest, AShowBeforeTheFirstFrameIsNotUndoneByTheStartUpReset) {
    // Shown before the reset has run. If the reset still switched the image off, the overlay would
    // vanish on the first frame.
    blocker->ShowOverlay();
    Frames(1);
    EXPECT_TRUE(image->Enabled());
    EXPECT_GT(image->color.a, 0.0f);
}

TEST_F(PagesTest, ShowThenHideATenthOfASecondLaterJumpsToFortyPercentAndFadesOut) {
    Frames(1);
    blocker->ShowOverlay();
    EXPECT_TRUE(image->Enabled());
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    Frames(16);  // a quarter second into the half-second fade in
    // Half of the fade in has passed, so alpha is half of its 0.4 peak.
    EXPECT_FLOAT_EQ(image->color.a, 0.2f);
    EXPECT_FLOAT_EQ(image->color.r, 0.0f);

    blocker->HideOverlay();
    EXPECT_FLOAT_EQ(image->color.a, 0.4f);  // from full strength, not from the alpha reached
    Frames(16);
    EXPECT_FLOAT_EQ(image->color.a, 0.2f);
    EXPECT_TRUE(image->Enabled());
    // With the 16 frames before, this makes 31. The image stays enabled, and so keeps catching
    // taps, until the 32nd frame ends the fade.
    Frames(15);
    EXPECT_TRUE(image->Enabled());
    Frames(1);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(image->Enabled());
    EXPECT_EQ(blocker->RunningTaskCount(), 0u);
}

TEST_F(PagesTest, TheBlockerCatchesTapsMeantForTheTableWhileShown) {
    Frames(1);
    blocker->ShowOverlay();
    // Longer than the fade, so alpha has stopped at its peak.
    Frames(40);
    EXPECT_FLOAT_EQ(image->color.a, 0.4f);
    EXPECT_TRUE(TapOn(hudButton->GetEntity()));
    EXPECT_TRUE(Tap(Vec2(300, 700)));
    EXPECT_EQ(hudClicks, 0);

    blocker->HideOverlay();
    Frames(40);
    EXPECT_TRUE(TapOn(hudButton->GetEntity()));
    EXPECT_FALSE(Tap(Vec2(300, 700)));
    EXPECT_EQ(hudClicks, 1);
}

TEST_F(PagesTest, MessagesGoToBlockersOnTheSenderAndItsAncestorsOnly) {
    // This blocker sits on a separate branch, so a message climbing from a page never passes it.
    // Images start enabled, so the frame below must switch both off before the checks mean
    // anything.
    Entity& elsewhere = scene.CreateEntity("Elsewhere");
    elsewhere.AddComponent<ui2d::RectTransform>();
    auto& otherImage = elsewhere.AddComponent<ui2d::Image>();
    elsewhere.AddComponent<ClickBlockController>(&otherImage);
    Frames(1);

    ClickBlockController::SendMessageUpwards(first->GetEntity(), ClickBlockController::SHOW_OVERLAY);
    EXPECT_TRUE(image->Enabled());
    EXPECT_FALSE(otherImage.Enabled());

    LogCapture log;
    ClickBlockController::SendMessageUpwards(first->GetEntity(), "Explode");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ClickBlockController has no operation named Explode"));
}

TEST_F(PagesTest, APageRaisesTheBlockerAndRustlesEvenWhenAlreadyShowing) {
    Frames(1);
    first->Show();
    EXPECT_TRUE(image->Enabled());
    ASSERT_EQ(audio.Plays().size(), 1u);
    EXPECT_EQ(audio.Plays()[0].clipName, "paper.show");
    EXPECT_FLOAT_EQ(audio.Plays()[0].volume, 0.5f);
    Frames(40);

    // The page does not move, as it is already showing, but the sound and the fade start again.
    // The first fade ended within the 40 frames above, so the one running task can only be the new
    // one.
    first->Show();
    EXPECT_EQ(PlaysOf("paper.show"), 2);
    EXPECT_EQ(blocker->RunningTaskCount(), 1u);  // a new fade started

    bool hidden = false;
    first->Hide([&] { hidden = true; });
    EXPECT_EQ(PlaysOf("paper.hide"), 1);
    // The slide and the overlay's fade take the same half second, so one wait finishes both.
    Frames(32);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(image->Enabled());
    EXPECT_EQ(first->GetEntity().GetComponent<ui2d::RectTransform>()->anchoredPosition, Vec2(0, 960));
}

TEST_F(PagesTest, PagesStaySilentWithoutAPageManager) {
    scene.Destroy(*manager);
    // The main pointer is checked after a frame has passed since the destroy call.
    Frames(1);
    EXPECT_EQ(PageManager::main, nullptr);
    first->Show();
    first->Hide();
    EXPECT_TRUE(audio.Plays().empty());
}

TEST_F(PagesTest, TheFirstPageManagerIsMain) {
    Entity& other = scene.CreateEntity("OtherManager");
    other.AddComponent<PageManager>();
    EXPECT_EQ(PageManager::main, manager);
}

TEST_F(PagesTest, AnyPageOpenOrMovingIsReported) {
    Frames(1);
    EXPECT_EQ(manager->Pages().size(), 2u);
    EXPECT_FALSE(manager->IsPageOpenOrMoving());
    // Counts finished shows only: it rises when the slide in ends and must not change through the
    // hide that follows.
    int didShow = 0;
    manager->m_PageDidShow.AddListener([&] { ++didShow; });

    second->Show();
    EXPECT_TRUE(manager->IsPageOpenOrMoving());  // sliding in
    Frames(32);
    EXPECT_EQ(didShow, 1);
    EXPECT_TRUE(manager->IsPageOpenOrMoving());  // shown
    second->Hide();
    EXPECT_TRUE(manager->IsPageOpenOrMoving());  // sliding out
    Frames(31);
    EXPECT_TRUE(manager->IsPageOpenOrMoving());
    Frames(1);
    EXPECT_FALSE(manager->IsPageOpenOrMoving());
    EXPECT_EQ(didShow, 1);
}

TEST_F(PagesTest, EveryButtonBelowTheManagerTapsAndOthersDoNot) {
    // Added after the manager, so a search made when the manager was attached would miss this
    // button.
    Entity& pageButtonEntity = Pinned("PageButton", &first->GetEntity(), Vec2(0.5f), Vec2(200, 90));
    pageButtonEntity.AddComponent<ui2d::Image>();
    auto& pageButton = pageButtonEntity.AddComponent<ui2d::Button>();
    pageButtonEntity.SetActive(false);  // inactive at start still gets its tap

    Entity& outside = scene.CreateEntity("OutsideCanvas");
    auto& outsideButton = outside.AddComponent<ui2d::Button>();
    Frames(1);

    // The click events are raised directly instead of by tapping, so neither the inactive state
    // nor the layout matters. Two of the three buttons lie below the manager's entity, which gives
    // two tap sounds.
    hudButton->m_OnClick.Invoke();
    pageButton.m_OnClick.Invoke();
    outsideButton.m_OnClick.Invoke();
    EXPECT_EQ(PlaysOf("tap"), 2);
}

}  // namespace
}  // namespace sixdice
