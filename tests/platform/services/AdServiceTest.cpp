/*
 * Exercises two ad services that play no real video: one whose readiness and outcome the test sets
 * by hand, and one that has no ad to offer. Results arrive through the callback given to Show and
 * are collected in a vector, which lets the tests compare both their number and their order. An
 * accepted video stays open from Show to Finish, while a refused one answers before Show returns.
 */
#include "platform/services/AdService.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/services/ScriptedAdService.h"

namespace sixdice {
namespace {

TEST(ScriptedAdServiceTest, ReadinessIsPerPlacement) {
    ScriptedAdService ads;
    ads.Initialize("id-1");
    EXPECT_EQ(ads.InitializedGameId(), "id-1");
    EXPECT_FALSE(ads.IsReady("rewardedVideo"));
    ads.SetReady("rewardedVideo", true);
    EXPECT_TRUE(ads.IsReady("rewardedVideo"));
    EXPECT_FALSE(ads.IsReady(AdService::DEFAULT_PLACEMENT));
    ads.SetReady("rewardedVideo", false);
    EXPECT_FALSE(ads.IsReady("rewardedVideo"));
}

TEST(ScriptedAdServiceTest, AVideoShowsUntilItEndsAndReportsItsResultOnce) {
    ScriptedAdService ads;
    ads.SetReady("rewardedVideo", true);
    std::vector<ShowResult> results;
    ads.Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    EXPECT_TRUE(ads.IsShowing());
    EXPECT_TRUE(results.empty());
    // A second video cannot start over the first.
    ads.Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    // The refusal is reported at once, and the first video stays open with its callback still
    // waiting.
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    ads.Finish(ShowResult::Finished);
    EXPECT_FALSE(ads.IsShowing());
    // No video is open now, so this result reaches no callback and the vector keeps its two
    // entries.
    ads.Finish(ShowResult::Skipped);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Finished}));
    // A refused request is recorded as well, hence two.
    EXPECT_EQ(ads.ShowRequests().size(), 2u);
}

TEST(ScriptedAdServiceTest, APlacementThatIsNotReadyFails) {
    ScriptedAdService ads;
    std::vector<ShowResult> results;
    ads.Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
}

TEST(NullAdServiceTest, NeverReadyAndAnswersAShowWithFailure) {
    NullAdService ads;
    ads.Initialize("id");
    EXPECT_FALSE(ads.IsReady("rewardedVideo"));
    std::vector<ShowResult> results;
    ads.Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    // A caller may pass no callback; the service must check before calling it.
    ads.Show("rewardedVideo", nullptr);
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
}

}  // namespace
}  // namespace sixdice
