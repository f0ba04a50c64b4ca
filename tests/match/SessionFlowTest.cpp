/*
 * Follows a session from its start to its end: the video before a game, leaving, starting anew
 * while one still runs, a lost connection and the tokens at stake. The cases start games through
 * GameCreator, and the fixture's ads service stands in for the video, which begins and finishes
 * when the test says so. Waiting times are measured on the scene's own clock from the event that
 * starts them. The last cases attach a listener in place of the interface to see what it is told.
 */
#include <gtest/gtest.h>

#include "MatchTestScene.h"
#include "app/scene/MatchBot.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "progression/AdsManager.h"
#include "progression/TokenManager.h"

namespace sixdice::test {
namespace {

using Flow = MatchTestScene;

TEST_F(Flow, TwoBotsPlayASplitScreenGameThroughTheCommandPathAndMistakesAreRefused) {
    // A game that lasts a few turns: a lucky first turn may bank the winning score alone.
    game->GetScene().GetRandom().Seed(13);
    game->AddBot(PlayerType::Player, 0.3f);
    game->AddBot(PlayerType::Opponent, 0.3f);
    game->Content().gameCreator->StartSplitScreenGame();
    const HeadlessGameResult result = game->RunUntilGameEnds(3600.0);
    ASSERT_TRUE(result.finished);
    // Some commands must have been refused, and the game must still have reached its end: a
    // refusal does not stall it.
    EXPECT_GT(result.counters.refusedCommands, 0);
    EXPECT_GE(result.counters.turns, 2);
    EXPECT_FALSE(Handler().opponentDicePlayer->aiPlayer);
    EXPECT_EQ(Handler().gameStateStruct.gameOptions.gameType, GameType::SplitScreen);
}

TEST_F(Flow, TheSkippableVideoComesBeforeAGameAgainstTheComputer) {
    ads.SetReady(AdService::DEFAULT_PLACEMENT, true);
    // A countdown of zero together with a ready video makes one due before the next game.
    game->Content().prefs->SetInt("adGameCountdown", 0);
    game->Content().gameCreator->StartCustomGame(Options(true));
    WaitUntil([this] { return ads.IsShowing(); });
    // As long as the video shows, the game must not begin, however many frames pass.
    Frames(120);
    EXPECT_FALSE(Handler().gameInProgress.Get());
    ads.Finish(ShowResult::Skipped);
    const double endedAt = game->GetScene().Time().realTime;
    WaitUntil([this] { return Handler().gameInProgress.Get(); });
    // Skipping the video still lets the game go ahead, about one second after it ended.
    EXPECT_NEAR(game->GetScene().Time().realTime - endedAt, 1.0, 0.1);
}

TEST_F(Flow, NoVideoBeforeASplitScreenGame) {
    ads.SetReady(AdService::DEFAULT_PLACEMENT, true);
    // The same conditions that bring a video before a game against the computer, so what keeps it
    // away here is the split screen.
    game->Content().prefs->SetInt("adGameCountdown", 0);
    Start(Options(false));
    EXPECT_TRUE(ads.ShowRequests().empty());
}

TEST_F(Flow, LeavingStopsTheSessionWithoutAReport) {
    Start(Options(true));
    // Taken while the handler is alive and not used after the frames below, by which time the
    // handler has been destroyed.
    GameHandler* handler = &Handler();
    bool disconnected = false;
    handler->m_DidDisconnect.AddListener([&] { disconnected = true; });
    handler->PlayerClosedGame();
    Frames(2);
    EXPECT_FALSE(game->Content().networkManager->IsNetworkActive());
    EXPECT_FALSE(game->Content().cameraRig.atGameBoard);
    EXPECT_EQ(GameHandler::singleton, nullptr);
    EXPECT_TRUE(disconnected) << "destroyed during play";
    EXPECT_TRUE(game->GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG).empty());
    // Leaving adds no quit and no completion: what was recorded is the start and nothing else.
    for (const AnalyticsEvent& event : analytics.events) {
        EXPECT_EQ(event.kind, AnalyticsEventKind::LevelStart);
    }
}

TEST_F(Flow, StartingWhileASessionRunsStopsItAndWaitsThreeSeconds) {
    Start(Options(true));
    Frames(90);
    game->Content().gameCreator->StartQuickGame();
    // The running session stops within the call, while the new one is put off. The three seconds
    // are therefore measured from here.
    EXPECT_FALSE(game->Content().networkManager->IsNetworkActive());
    const double stoppedAt = game->GetScene().Time().realTime;
    WaitUntil([this] { return game->Content().networkManager->IsNetworkActive(); });
    EXPECT_NEAR(game->GetScene().Time().realTime - stoppedAt, 3.0, 0.05);
    WaitUntil(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); });
    EXPECT_EQ(State().gameOptions.gameType, GameType::Quick);
}

}  // namespace
}  // namespace sixdice::test

namespace sixdice::test {
namespace {

// Remembers the handler it was attached to and does nothing else. It does not own the handler, so
// the pointer is good only while that game exists.
class RecordingGameListener final : public IGameListener {
public:
    IGameHandlerEvents* attached = nullptr;
    void AttachToGameHandler(IGameHandlerEvents& gameHandler) override { attached = &gameHandler; }
};

TEST_F(Flow, ClientSetUpTellsTheInterfaceTheGameStarted) {
    GameCreator& creator = *game->Content().gameCreator;
    RecordingGameListener overlay;
    // The overlay is a local of this test while the creator belongs to the fixture, so the pointer
    // is cleared at the end, as is the callback that captures a local counter.
    creator.disconnectedUI = &overlay;
    int pagesHidden = 0;
    creator.hideMultiplayerCanvasPage = [&] { ++pagesHidden; };
    std::optional<GameOptions> started;
    std::optional<int> tokenCost;
    creator.m_GameDidStart.AddListener([&](const GameOptions& options) { started = options; });
    creator.m_TokenGameStart.AddListener([&](int cost) { tokenCost = cost; });
    GameOptions options = Options(true, FirstTurn::Player, 4000);
    options.tokenCost = 1;
    Start(options);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->winningScore, 4000);
    EXPECT_EQ(tokenCost, 1);
    EXPECT_EQ(pagesHidden, 1);
    // The cast gives the handler's address as seen through the interface, which is the type the
    // listener stored.
    ASSERT_EQ(overlay.attached, static_cast<IGameHandlerEvents*>(&Handler()));
    bool told = false;
    overlay.attached->DidDisconnect().AddListener([&] { told = true; });
    Handler().OnDisconnectHandler();
    EXPECT_TRUE(told);
    creator.disconnectedUI = nullptr;
    creator.hideMultiplayerCanvasPage = nullptr;
}

TEST_F(Flow, AConnectionLostAfterTheSetUpButBeforeTheFirstThrowIsToldOnce) {
    GameCreator& creator = *game->Content().gameCreator;
    RecordingGameListener overlay;
    creator.disconnectedUI = &overlay;
    // The video before a game against the computer holds the game between its set-up and first throw.
    ads.SetReady(AdService::DEFAULT_PLACEMENT, true);
    game->Content().prefs->SetInt("adGameCountdown", 0);
    creator.StartCustomGame(Options(true));
    WaitUntil([this] { return ads.IsShowing(); });
    // The listener is attached during the set-up, while the video still runs and before the game
    // is in progress. Otherwise a connection lost in this gap would reach nobody.
    ASSERT_NE(overlay.attached, nullptr);
    ASSERT_FALSE(Handler().gameInProgress.Get());
    int told = 0;
    overlay.attached->DidDisconnect().AddListener([&] { ++told; });
    Handler().OnDisconnectHandler();
    EXPECT_EQ(told, 1);
    // Once told, a later loss says nothing more.
    Handler().OnDisconnectHandler();
    EXPECT_EQ(told, 1);
    creator.disconnectedUI = nullptr;
}

TEST_F(Flow, TokenGamesSpendOnStartAndRefundOnALostConnectionAndVideosGrantTokens) {
    Frames(1);
    TokenManager& tokens = *game->Content().tokens;
    tokens.SetTokenCount(5);
    GameCreator& creator = *game->Content().gameCreator;
    // The creator's events are raised directly, with no game played. From 5 tokens, a start at
    // cost 1 leaves 4, and a disconnected game gives that 1 back.
    creator.m_TokenGameStart.Invoke(1);
    EXPECT_EQ(tokens.currentTokenCount, 4);
    creator.m_TokenGameDisconnected.Invoke(1);
    EXPECT_EQ(tokens.currentTokenCount, 5);
    game->Content().adsManager->m_RewardAdDidFinish.Invoke();
    // The finished video adds its grant to the 5 tokens that the refund restored.
    EXPECT_EQ(tokens.currentTokenCount, 5 + tokens.rewardedVideoTokenGrant);
}

}  // namespace
}  // namespace sixdice::test
