/*
 * Exercises the token balance and the advert flow on a scratch scene, with a manual clock and a
 * prefs file in a temporary folder. Token tests drive the manager through signals or direct calls,
 * then compare its count, the stored value and the reported change. Ad tests script the service:
 * mark a placement ready, call a static show method, then finish the video with a result, which
 * hands control back to the manager. One test joins the two managers through a listener. The
 * static singleton outlives no fixture: the closing test needs it to be null.
 */
#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/services/ScriptedAdService.h"
#include "progression/AdsManager.h"
#include "progression/Constants.h"
#include "progression/TokenManager.h"

namespace sixdice {
namespace {

using testing::TempFolder;

constexpr std::string_view TOKENS_KEY = Constants::PLAYER_PREFS::PLAYER_TOKENS;

class TokenManagerTest : public ::testing::Test {
protected:
    // Signals and listener are attached before the first Tick. The manager loads its stored count
    // in that Tick and reports it, so a listener added later would miss the start-up report.
    TokenManagerTest() {
        tokens.tokenGameStart = &tokenGameStart;
        tokens.tokenGameDisconnected = &tokenGameDisconnected;
        tokens.m_TokenCountChange.AddListener([this](float count) { reported.push_back(count); });
    }

    // Starts the manager on a stored count (or none) and forgets the start-up report.
    void StartWith(std::optional<int> stored) {
        // With nullopt the key stays absent and the manager starts from its default of 6.
        if (stored) {
            prefs.SetInt(TOKENS_KEY, *stored);
        }
        // The stored count has to be in prefs before this Tick. Clearing afterwards leaves only
        // the reports that the test itself causes.
        scene.Tick();
        reported.clear();
    }

    // Members initialise from top to bottom: prefs needs the folder's path, and tokens needs both
    // the scene and prefs. Destruction runs in reverse, so the scene goes before the signals and
    // prefs that its manager was given.
    TempFolder folder;
    PrefsStore prefs{FileSystem::Disk(), folder.Path() / "prefs.json"};
    Signal<int> tokenGameStart;
    Signal<int> tokenGameDisconnected;
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock, 1};
    TokenManager& tokens = scene.CreateEntity("tokens").AddComponent<TokenManager>(prefs);
    std::vector<float> reported;
};

TEST_F(TokenManagerTest, FirstRunStartsWithSixAndStoresNothing) {
    scene.Tick();
    EXPECT_EQ(tokens.currentTokenCount, 6);
    EXPECT_EQ(reported, std::vector<float>{6.0f});
    // The default of 6 is not written back. The key appears only once the count is set or changed.
    EXPECT_FALSE(prefs.HasKey(TOKENS_KEY));
}

TEST_F(TokenManagerTest, StartsFromTheStoredCount) {
    prefs.SetInt(TOKENS_KEY, 2);
    scene.Tick();
    EXPECT_EQ(tokens.currentTokenCount, 2);
    EXPECT_EQ(reported, std::vector<float>{2.0f});
}

TEST_F(TokenManagerTest, GameStartsSpendDisconnectsRefundAndBothStayInBounds) {
    struct Case {
        const char* name;
        int start;
        bool disconnect;  // else a token game starts
        int cost;
        int expected;
    };
    // Results are held between 0 and 99: spending 1 from 0 stays at 0, and refunding 1 at 99 stays
    // at 99. A cost of 0 changes nothing but must still store and report.
    const Case cases[] = {
        {"a free game still stores and reports", 4, false, 0, 4},
        {"the last token", 1, false, 1, 0},
        {"no tokens left", 0, false, 1, 0},
        {"refund on disconnect", 5, true, 1, 6},
        {"refund at the cap", 99, true, 1, 99},
    };
    scene.Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tokens.SetTokenCount(c.start);
        // Drops any report made by SetTokenCount, so the check below demands exactly one report
        // from the signal.
        reported.clear();
        (c.disconnect ? tokenGameDisconnected : tokenGameStart).Invoke(c.cost);
        EXPECT_EQ(tokens.currentTokenCount, c.expected);
        // The fallback of -1 lies outside the valid range, so a missing key cannot pass for a
        // count of 0.
        EXPECT_EQ(prefs.GetInt(TOKENS_KEY, -1), c.expected);
        EXPECT_EQ(reported, std::vector<float>{static_cast<float>(c.expected)});
    }
}

TEST_F(TokenManagerTest, ARewardedVideoGrantsThreeUpToTheCap) {
    // 98 + 3 would be 101, which is cut to 99. Further down, 3 + 3 gives 6 with no cap involved.
    StartWith(98);
    LogCapture log;
    tokens.HandleRewardedVideoWatch();
    EXPECT_EQ(tokens.currentTokenCount, 99);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "HandleRewardedVideoWatch"));
    tokens.SetTokenCount(3);
    tokens.HandleRewardedVideoWatch();
    EXPECT_EQ(tokens.currentTokenCount, 6);
}

TEST_F(TokenManagerTest, TheCountIsOnDiskAtOnce) {
    StartWith(std::nullopt);
    tokens.SpendToken(1);
    // A second store opened on the same path reads the file afresh. It sees 6 - 1 = 5 only if
    // SpendToken wrote to disk without a separate save call.
    EXPECT_EQ(PrefsStore(FileSystem::Disk(), prefs.FilePath()).GetInt(TOKENS_KEY, -1), 5);
}

TEST_F(TokenManagerTest, ExtremeCountsDoNotWrapRound) {
    StartWith(std::numeric_limits<int>::min() + 1);
    // The plain difference, -2147483647 - 2147483647, does not fit in an int. Wrapped arithmetic
    // could turn it positive, whereas the count must end at the floor of 0.
    tokens.SpendToken(std::numeric_limits<int>::max());
    EXPECT_EQ(tokens.currentTokenCount, 0);
    tokens.AddTokens(std::numeric_limits<int>::max());
    EXPECT_EQ(tokens.currentTokenCount, 99);
}

class AdsManagerTest : public ::testing::Test {
protected:
    AdsManagerTest() {
        ads.m_RewardAdDidFinish.AddListener([this] { ++rewardsFinished; });
    }

    TempFolder folder;
    PrefsStore prefs{FileSystem::Disk(), folder.Path() / "prefs.json"};
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock, 1};
    ScriptedAdService service;
    // Adding the component is enough to initialise the service and claim the singleton; these
    // tests need no Tick for it.
    AdsManager& ads = scene.CreateEntity("ads").AddComponent<AdsManager>(service, prefs, "game-1234");
    int rewardsFinished = 0;
};

TEST_F(AdsManagerTest, TheFirstManagerIsTheSingletonAndInitialisesTheService) {
    EXPECT_EQ(AdsManager::singleton, &ads);
    EXPECT_EQ(service.InitializedGameId(), "game-1234");
    ScriptedAdService other;
    // A second manager neither replaces the first nor initialises the service it was given.
    scene.CreateEntity("ads2").AddComponent<AdsManager>(other, prefs, "other");
    EXPECT_EQ(AdsManager::singleton, &ads);
    EXPECT_EQ(other.InitializeCount(), 0);
}

TEST_F(AdsManagerTest, ASkippableVideoEveryFifthGame) {
    service.SetReady(AdService::DEFAULT_PLACEMENT, true);
    // With nothing stored, the first call leaves 3 and the fourth leaves 0, all without a video.
    // The fifth call shows one and stores 4, so another four calls come before the next.
    for (const int expected : {3, 2, 1, 0}) {
        AdsManager::ShowSkippableAd();
        EXPECT_EQ(prefs.GetInt("adGameCountdown", -1), expected);
        EXPECT_TRUE(service.ShowRequests().empty());
    }
    AdsManager::ShowSkippableAd();
    EXPECT_EQ(service.ShowRequests(), std::vector<std::string>{""});
    EXPECT_TRUE(AdsManager::IsShowing());
    EXPECT_EQ(prefs.GetInt("adGameCountdown", -1), 4);
    service.Finish(ShowResult::Skipped);
    EXPECT_FALSE(AdsManager::IsShowing());
}

TEST_F(AdsManagerTest, NoVideoReadyLeavesTheCountdownAlone) {
    prefs.SetInt("adGameCountdown", 2);
    LogCapture log;
    // Readiness is checked before the countdown: with 2 games still to go the call already warns,
    // and the 2 is kept.
    AdsManager::ShowSkippableAd();
    EXPECT_EQ(prefs.GetInt("adGameCountdown", -1), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Advertisements not ready for default placement"));

    AdsManager::ShowRewardedAd();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Advertisements not ready for 'rewardedVideo' placement"));
    EXPECT_TRUE(service.ShowRequests().empty());
}

TEST_F(AdsManagerTest, OnlyAFinishedRewardedVideoIsReported) {
    service.SetReady(AdsManager::REWARDED_PLACEMENT_ID, true);
    EXPECT_TRUE(AdsManager::IsReady("rewardedVideo"));
    // Readiness belongs to a placement, so a ready rewarded video does not make the default one
    // ready.
    EXPECT_FALSE(AdsManager::IsReady());
    const std::tuple<ShowResult, LogLevel, const char*, int> cases[] = {
        {ShowResult::Failed, LogLevel::Error, "Ad failed to be shown.", 0},
        {ShowResult::Skipped, LogLevel::Info, "Ad was skipped before end.", 0},
        {ShowResult::Finished, LogLevel::Info, "Ad was successfully shown.", 1},
    };
    for (const auto& [result, level, message, finished] : cases) {
        SCOPED_TRACE(message);
        rewardsFinished = 0;
        AdsManager::ShowRewardedAd();
        EXPECT_EQ(service.ShowRequests().back(), "rewardedVideo");
        EXPECT_TRUE(AdsManager::IsShowing());
        // Capturing starts after the show call, so the expected message must come from handling
        // the result.
        LogCapture log;
        service.Finish(result);
        EXPECT_TRUE(log.Contains(level, message));
        EXPECT_EQ(rewardsFinished, finished);
    }
}

TEST_F(AdsManagerTest, AFinishedRewardedVideoGrantsTokensThroughTheWiring) {
    TokenManager& tokens = scene.CreateEntity("tokens").AddComponent<TokenManager>(prefs);
    // The Tick loads the default of 6; the reward of 3 then makes 9.
    scene.Tick();
    // This listener is the only link between the managers. Without it a finished video would raise
    // the event and leave the count at 6.
    ads.m_RewardAdDidFinish.AddListener([&] { tokens.HandleRewardedVideoWatch(); });
    service.SetReady(AdsManager::REWARDED_PLACEMENT_ID, true);
    AdsManager::ShowRewardedAd();
    service.Finish(ShowResult::Finished);
    EXPECT_EQ(tokens.currentTokenCount, 9);
}

TEST(AdsManagerWithoutSceneTest, StaticCallsWithoutAManagerAreHarmless) {
    // Stops the test if an earlier manager still holds the singleton, because the static calls
    // below would then reach it.
    ASSERT_EQ(AdsManager::singleton, nullptr);
    LogCapture log;
    EXPECT_FALSE(AdsManager::IsReady());
    EXPECT_FALSE(AdsManager::IsShowing());
    AdsManager::ShowSkippableAd();
    AdsManager::ShowRewardedAd();
    // The result is still logged although there is no manager whose event could be raised.
    AdsManager::HandleShowResults(ShowResult::Finished);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ad was successfully shown."));
}

}  // namespace
}  // namespace sixdice
