/*
 * Plays a house advertisement from start to finish without a window and without real time. Every
 * scene tick moves the manual clock on by one frame, and a tap is a Down and an Up event given to
 * the canvas. The fixture builds the page on the canvas entity, wraps the service round it and
 * collects the answers of its shows in order, so a test can tell a missing answer from a wrong
 * one. Until Initialize is called the service reports nothing ready. The last test shows its
 * advertisement through AdsManager and waits for the reward signal instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Canvas.h"
#include "progression/AdsManager.h"

namespace sixdice {
namespace {

// The house advertisement on a 540 x 960 canvas, on a clock of 1/4 s per frame.
class HouseAdTest : public ::testing::Test {
protected:
    // A quarter is exact in binary, so sums of frames meet limits such as 3.0 and 6.0 without
    // rounding error.
    static constexpr double FRAME = 0.25;

    HouseAdTest()
        : canvasEntity(scene.CreateEntity("Canvas")), canvas(canvasEntity.AddComponent<ui2d::Canvas>()) {
        canvas.SetWindowSize(Vec2(540.0f, 960.0f));
        page = &HouseAdService::BuildPage(canvasEntity);
        // Six seconds are 24 frames; the waits in the tests below are counted against this length.
        page->durationSeconds = 6.0;
        service = std::make_unique<HouseAdService>(*page);
    }

    void Seconds(double seconds) {
        // The added half rounds to the nearest whole frame: 2.5 s gives 10 ticks and 5.75 s gives
        // 23.
        for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5); ++i) {
            scene.Tick();
        }
    }
    // False means that nothing was sent, because the button has no rectangle or is inactive. True
    // means only that the tap was sent, so callers check its effect themselves.
    bool TapOn(const ui2d::Button& button) {
        const auto rect = canvas.WindowRectOf(button.GetEntity());
        if (!rect || !button.GetEntity().ActiveInHierarchy()) {
            return false;
        }
        const Vec2 at(rect->x + rect->width / 2.0f, rect->y + rect->height / 2.0f);
        canvas.HandlePointerEvent({ui2d::PointerEvent::Type::Down, at, 0});
        canvas.HandlePointerEvent({ui2d::PointerEvent::Type::Up, at, 0});
        return true;
    }
    void Show(std::string_view placement) {
        // The answer can come during Show itself, as for a refused advertisement, or later from a
        // tick or a tap.
        service->Show(placement, [this](ShowResult r) { results.push_back(r); });
    }

    // The order of these members matters: the canvas references are taken from the scene, and the
    // service, which refers to the page, is destroyed before the scene.
    ManualClock clock{FRAME};
    Scene scene{clock};
    Entity& canvasEntity;
    ui2d::Canvas& canvas;
    HouseAdPage* page = nullptr;
    std::unique_ptr<HouseAdService> service;
    std::vector<ShowResult> results;
};

TEST_F(HouseAdTest, ReadyForBothPlacementsOnceInitialisedAndWhileNothingShows) {
    EXPECT_FALSE(service->IsReady(AdService::DEFAULT_PLACEMENT));
    service->Initialize("sixdice.house");
    EXPECT_TRUE(service->IsReady(AdService::DEFAULT_PLACEMENT));
    EXPECT_TRUE(service->IsReady("rewardedVideo"));
    EXPECT_FALSE(service->IsReady("interstitialElsewhere"));
    Show(AdService::DEFAULT_PLACEMENT);
    EXPECT_TRUE(service->IsShowing());
    EXPECT_FALSE(service->IsReady("rewardedVideo"));
    // A second advertisement over the first is refused at once.
    Show("rewardedVideo");
    // The single answer belongs to the refused second show; the first is still running and has
    // given none.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ShowResult::Failed);
}

TEST_F(HouseAdTest, TheSkippableOneCanBeSkippedOnlyAfterThreeSeconds) {
    service->Initialize("sixdice.house");
    Show(AdService::DEFAULT_PLACEMENT);
    scene.Tick();
    EXPECT_TRUE(page->GetEntity().ActiveSelf());
    EXPECT_FALSE(TapOn(*page->SkipButton()));  // not on screen yet
    // Closing after 0.25 s must have no effect. It is called directly because the button cannot be
    // tapped yet.
    page->Close();
    // This makes 2.75 s, the last frame before the limit; the next two frames lead to 3.25 s.
    Seconds(2.5);
    EXPECT_TRUE(service->IsShowing());
    EXPECT_TRUE(results.empty());
    Seconds(0.5);
    ASSERT_TRUE(page->CanSkip());
    EXPECT_TRUE(TapOn(*page->SkipButton()));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ShowResult::Skipped);
    EXPECT_FALSE(service->IsShowing());
    EXPECT_FALSE(page->GetEntity().ActiveSelf());
}

TEST_F(HouseAdTest, ARewardedOneFinishesOnlyWhenWatchedToTheEnd) {
    service->Initialize("sixdice.house");
    Show("rewardedVideo");
    Seconds(4.0);
    EXPECT_FALSE(page->CanSkip());
    EXPECT_TRUE(TapOn(*page->CloseButton()));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ShowResult::Skipped);

    // The count starts afresh: after 23 frames it still shows, and the 24th finishes it.
    Show("rewardedVideo");
    Seconds(5.75);
    EXPECT_TRUE(service->IsShowing());
    Seconds(0.25);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], ShowResult::Finished);
    EXPECT_FALSE(service->IsShowing());
}

TEST_F(HouseAdTest, TheAdvertisementTakesEveryTapWhileItShows) {
    service->Initialize("sixdice.house");
    EXPECT_FALSE(canvas.HandlePointerEvent({ui2d::PointerEvent::Type::Down, Vec2(270.0f, 480.0f), 0}));
    // The press is released first, so that the later Down begins a new one.
    canvas.HandlePointerEvent({ui2d::PointerEvent::Type::Up, Vec2(270.0f, 480.0f), 0});
    Show(AdService::DEFAULT_PLACEMENT);
    EXPECT_TRUE(canvas.HandlePointerEvent({ui2d::PointerEvent::Type::Down, Vec2(270.0f, 480.0f), 0}));
}

TEST_F(HouseAdTest, ARewardedVideoWatchedThroughTheAdsManagerGrantsItsSignal) {
    // Never flushed: the store only answers the countdown's reads.
    PrefsStore prefs(FileSystem::Disk(),
                     std::filesystem::temp_directory_path() / "sixdice-house-ad-unused.json");
    // The game id reaches the service through the manager: this test never calls Initialize
    // itself.
    auto& ads = scene.CreateEntity("Ads").AddComponent<AdsManager>(*service, prefs, "sixdice.house");
    int finished = 0;
    ads.m_RewardAdDidFinish.AddListener([&] { ++finished; });
    EXPECT_EQ(service->GameId(), "sixdice.house");
    AdsManager::ShowRewardedAd();
    EXPECT_TRUE(AdsManager::IsShowing());
    Seconds(6.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(AdsManager::IsShowing());
}

}  // namespace
}  // namespace sixdice
