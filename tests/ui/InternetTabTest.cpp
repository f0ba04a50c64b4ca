/*
 * Drives the internet tab of the multiplayer page from a tap to a web request and back. The
 * fixture wires a match-maker, a crown counter and a switchable advert flag to the page, and
 * routes HTTP through a scripted client whose requests stay open until a test completes or fails
 * them. A typical test opens the tab, taps Play, answers the newest check-in with a JSON match,
 * runs some frames and then reads the status text, the buttons and the requests sent. Tests that
 * need the found page set uniqueIdentifier to one of the player ids in the reply before they
 * answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiTestFixture.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "net/EnvironmentSO.h"
#include "net/MyMatchMaker.h"
#include "net/NetworkGameManager.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/TokenManager.h"
#include "support/FakeRelayMatchService.h"
#include "support/FileFixtures.h"
#include "support/ScriptedHttpClient.h"
#include "ui/menus/InternetGameUIManager.h"
#include "ui/menus/InternetPanelBuilder.h"
#include "ui/menus/MatchMakerDeveloperPanel.h"
#include "ui/menus/MultiplayerGameFoundPage.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {
namespace {

// The multiplayer page with its internet tab over a match-maker client that talks to a scripted
// service, opened on the internet tab.
class InternetTabTest : public UiTest {
protected:
    // At 1/64 s a frame this is 0.625 s, the time given to a page to finish sliding. TapOn fails
    // for an element that is not on the canvas, so a tap sent too early in the slide could miss.
    static constexpr int SLIDE_FRAMES = 40;

    InternetTabTest()
        : pagesLayer(scene.CreateEntity("Pages", &root)), networking(scene.CreateEntity("Networking")) {
        // The scripted client goes in before the components below are added, so that their
        // requests go to it and not to a network.
        HttpClient::SetCurrent(&http);
        creator = &scene.CreateEntity("Game Creator").AddComponent<GameCreator>();
        pagesLayer.AddComponent<ui2d::RectTransform>().Stretch();
        environment.matchMakerUri = "http://mm.test/";
        networking.AddComponent<NetworkGameManager>();
        store = &networking.AddComponent<EnvironmentStore>();
        // The match-maker is added only after the store holds its environment, so the service
        // address is in place by the time it can look for it.
        store->environment = &environment;
        matchMaker = &networking.AddComponent<MyMatchMaker>();
        tokens = &scene.CreateEntity("Tokens").AddComponent<TokenManager>(prefs);
        // The null stands for the LAN match-maker, which these tests do without. The page has to
        // come first because the internet panel is built into it.
        multiplayer = BuildMultiplayerPage(pagesLayer, nullptr);
        internet = BuildInternetPanel(multiplayer, pagesLayer, *matchMaker, store, tokens);
        // The lambda reads adReady when it is called, so a test can change the flag after the
        // panel is built.
        internet.controller->rewardedAdReady = [this] { return adReady; };
        Frames(1);
    }
    // This body runs before the members are destroyed, so the current client is cleared while http
    // still exists. The scene belongs to the base class and is destroyed after http; by then there
    // is no pointer left to a dead client.
    ~InternetTabTest() override { HttpClient::SetCurrent(nullptr); }

    // A failed ASSERT in here ends only this helper. The calling test carries on with the tab not
    // opened, so the first failure reported is the one to look at.
    void OpenInternetTab() {
        multiplayer.page->Show();
        Frames(SLIDE_FRAMES);
        ASSERT_TRUE(TapOn(*internet.tab.entity));
        Frames(1);
    }
    const std::string& Status() const { return internet.status->text; }
    bool Shown(const widgets::ButtonParts& button) const { return button.entity->ActiveInHierarchy(); }
    bool Enabled(const widgets::ButtonParts& button) const { return button.button->Interactable(); }
    // Completes the newest check-in with status 200 and gives the reply two frames to reach the
    // page. At least one check-in must have been sent, and the newest one must still be open.
    void AnswerCheckIn(const std::string& body) {
        http.To("check-in").back()->request->Complete(200, body);
        Frames(2);
    }

    ScriptedHttpClient http;
    testing::TempFolder folder;
    // Members are built in the order they are declared, so folder has to stand above prefs, which
    // takes its path. The first test never sets the crown count and expects 6, so a preferences
    // file carried over from another test would break it.
    PrefsStore prefs{FileSystem::Disk(), folder.Path() / "prefs.json"};
    EnvironmentSO environment;
    Entity& pagesLayer;
    Entity& networking;
    EnvironmentStore* store = nullptr;
    MyMatchMaker* matchMaker = nullptr;
    GameCreator* creator = nullptr;
    TokenManager* tokens = nullptr;
    MultiplayerScreen multiplayer;
    InternetScreen internet;
    bool adReady = false;
};

TEST_F(InternetTabTest, TheTabShowsTheCrownsAndPlaySearchesUntilCancelled) {
    OpenInternetTab();
    EXPECT_TRUE(internet.panel->ActiveSelf());
    EXPECT_EQ(internet.tokens->text, "6 Crowns");
    EXPECT_TRUE(Shown(internet.play));
    EXPECT_TRUE(Enabled(internet.play));
    EXPECT_FALSE(Shown(internet.cancel));
    ASSERT_TRUE(TapOn(*internet.play.entity));
    EXPECT_EQ(Status(), InternetGameUIManager::SEARCHING_FOR_GAME);
    EXPECT_FALSE(Shown(internet.play));
    EXPECT_TRUE(Shown(internet.cancel));
    // No frame has run since the tap: Play sends the first check-in itself and does not wait for a
    // tick.
    ASSERT_EQ(http.To("check-in").size(), 1u);
    // Both seats are filled, which moves the status from searching to hosting. A reply with
    // serverPlayer alone leaves it at searching, as the lost-service test checks.
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"}})");
    EXPECT_EQ(Status(), InternetGameUIManager::HOSTING_GAME);
    ASSERT_TRUE(TapOn(*internet.cancel.entity));
    // Cancel switches the match-maker off and sends leave-match within the tap, so both are
    // checked before a frame runs.
    EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
    EXPECT_EQ(http.To("leave-match").size(), 1u);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Shown(internet.play));
}

TEST_F(InternetTabTest, NoCrownsNoSearchAndTheTabSaysHowToEarnOne) {
    tokens->SetTokenCount(0);
    OpenInternetTab();
    EXPECT_EQ(internet.tokens->text, "0 Crowns");
    EXPECT_FALSE(Enabled(internet.play));
    EXPECT_EQ(Status(), InternetGameUIManager::NO_TOKENS);
    // Calls the handler directly, past the disabled button: the handler has to refuse by itself
    // when there are no crowns.
    internet.controller->HandlePlayButtonClick();
    EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
    EXPECT_TRUE(http.To("check-in").empty());
}

TEST_F(InternetTabTest, ALostServiceSaysSoAndTheSearchResumesWhenItAnswers) {
    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    http.To("check-in").back()->request->Fail("Connection refused");
    Frames(2);
    EXPECT_EQ(Status(), InternetGameUIManager::CANNOT_CONNECT);
    EXPECT_TRUE(Shown(internet.cancel)) << "the search goes on and can be cancelled";
    // 300 frames are about 4.7 s. Exactly one retry has gone out by then, and it is still open for
    // AnswerCheckIn to complete.
    Frames(60 * 5);
    ASSERT_EQ(http.To("check-in").size(), 2u);
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"}})");
    EXPECT_EQ(Status(), InternetGameUIManager::SEARCHING_FOR_GAME);
}

TEST_F(InternetTabTest, TheVideoIsOfferedOnlyBelowTheCapWhileNotSearchingAndReady) {
    // The first row is the one where the video is offered, and every other row changes a single
    // condition of it. The last row sits exactly on the cap, which already counts as too many
    // crowns.
    const struct {
        int tokens;
        bool ready;
        bool searching;
        bool offered;
    } cases[] = {
        {3, true, false, true},
        {3, false, false, false},
        {3, true, true, false},
        {TokenManager::allowRewardAdMax, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tokens) + (c.ready ? " ready" : "") +
                     (c.searching ? " searching" : ""));
        // Puts the shared page back to its starting state for the next row. Without this the
        // search begun in the third row would still run in the fourth, and the button could be off
        // for the wrong reason.
        multiplayer.page->Hide();
        Frames(SLIDE_FRAMES);
        matchMaker->DisableMatchMaker();
        tokens->SetTokenCount(c.tokens);
        adReady = c.ready;
        OpenInternetTab();
        if (c.searching) {
            ASSERT_TRUE(TapOn(*internet.play.entity));
        }
        Frames(70);
        EXPECT_EQ(Enabled(internet.watchAd), c.offered);
    }
}

TEST_F(InternetTabTest, TheFoundPageOffersReadyThenShowsWaitingAndJoiningAndClosesWhenTheMatchStarts) {
    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    // Puts this device in the serverPlayer seat of the reply below. The id must be set before the
    // answer is handled, or neither seat in the match would be known as this player's.
    matchMaker->uniqueIdentifier = "a";
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"}})");
    Frames(SLIDE_FRAMES);
    const GameFoundScreen& found = internet.gameFound;
    ASSERT_TRUE(found.page->IsShowing());
    Entity& waiting = *found.controller->waitingText;
    Entity& joining = *found.controller->joiningText;
    EXPECT_TRUE(found.ready.entity->ActiveInHierarchy());
    EXPECT_FALSE(waiting.ActiveSelf());
    ASSERT_TRUE(TapOn(*found.ready.entity));
    // The tap sends the flag at once and swaps the button for the waiting text before any reply
    // has come.
    ASSERT_EQ(http.To("flag-ready").size(), 1u);
    EXPECT_EQ(ScriptedHttpClient::Field(*http.To("flag-ready")[0], "playerId"), "a");
    EXPECT_FALSE(found.ready.entity->ActiveSelf());
    EXPECT_TRUE(waiting.ActiveSelf());
    // This reply to the Ready has both flags set and carries the matchSecret, so the page goes
    // from waiting to joining without another check-in.
    http.To("flag-ready")[0]->request->Complete(
        200, R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"},)"
             R"("serverReady":true,"clientReady":true,"matchSecret":"s"})");
    Frames(1);
    EXPECT_TRUE(joining.ActiveSelf());
    EXPECT_FALSE(found.ready.entity->ActiveSelf());
    EXPECT_TRUE(found.cancel.entity->ActiveInHierarchy()) << "a set-up can always be left";
    // The set-up has no relay to talk to here: it gives up, and the page closes and resets.
    Frames(SLIDE_FRAMES);
    EXPECT_FALSE(found.page->IsShowing());
    EXPECT_TRUE(found.controller->pageButtons->ActiveSelf());
    EXPECT_FALSE(joining.ActiveSelf());
    EXPECT_EQ(Status(), MyMatchMaker::CREATE_FAILED);
    EXPECT_TRUE(multiplayer.page->IsShowing());
}

// The joining device while the set-up waits for a relay that never answers: Cancel leaves at once.
TEST_F(InternetTabTest, CancelOnTheFoundPageLeavesEvenWhileJoining) {
    FakeRelayMatchService relay;
    // With a relay that takes requests and leaves them open, the set-up stays pending. Without one
    // it would give up by itself, as in the test above, and there would be nothing left to cancel.
    networking.GetComponent<NetworkGameManager>()->relayService = &relay;
    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    // The clientPlayer seat this time: this side looks for the match on the relay instead of
    // creating it.
    matchMaker->uniqueIdentifier = "b";
    // The first reply already has both players ready and the secret, so the set-up starts without
    // a tap on Ready.
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"},)"
                  R"("serverReady":true,"clientReady":true,"matchSecret":"s"})");
    Frames(SLIDE_FRAMES);
    const GameFoundScreen& found = internet.gameFound;
    ASSERT_TRUE(found.page->IsShowing());
    ASSERT_TRUE(matchMaker->SetupStarted());
    ASSERT_EQ(relay.lists.size(), 1u) << "looking for the match on a relay that does not answer";
    ASSERT_TRUE(TapOn(*found.cancel.entity));
    // The search, the set-up and the relay are all stopped by the tap itself. Only the sliding out
    // of the page needs the frames further down.
    EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
    EXPECT_FALSE(matchMaker->SetupStarted());
    EXPECT_EQ(http.To("leave-match").size(), 1u);
    EXPECT_EQ(relay.stops, 1);
    Frames(SLIDE_FRAMES);
    EXPECT_FALSE(found.page->IsShowing());
    EXPECT_TRUE(Shown(internet.play));
}

// A Ready the service never took (lost on the way, or answered with an error) can be sent again, as
// long as the service still shows the same match with this seat not ready.
TEST_F(InternetTabTest, ALostReadyCanBeSentAgain) {
    const std::string full = R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"}})";
    struct Case {
        const char* name;
        std::function<void(ScriptedHttpClient::Sent&)> loseIt;
    };
    // Three ways to lose a Ready: the request fails, it gets a 503, or it gets a 200 whose match
    // does not show this seat as ready. The last one captures full by reference, which is fine
    // because full outlives the array.
    const Case cases[] = {
        {"no answer", [](ScriptedHttpClient::Sent& sent) { sent.request->Fail("Connection reset"); }},
        {"error status", [](ScriptedHttpClient::Sent& sent) { sent.request->Complete(503, "busy"); }},
        {"answered, yet not ready",
         [&full](ScriptedHttpClient::Sent& sent) { sent.request->Complete(200, full); }},
    };
    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    matchMaker->uniqueIdentifier = "a";
    AnswerCheckIn(full);
    Frames(SLIDE_FRAMES);
    const GameFoundScreen& found = internet.gameFound;
    // The rounds share one found page. Each must end with the Ready button back, because the next
    // one starts by tapping it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(found.ready.entity->ActiveInHierarchy());
        ASSERT_TRUE(TapOn(*found.ready.entity));
        ASSERT_FALSE(found.ready.entity->ActiveSelf());
        // A check-in answered while the Ready is still on its way proves nothing.
        Frames(60 * 2);
        AnswerCheckIn(full);
        EXPECT_FALSE(found.ready.entity->ActiveSelf());
        c.loseIt(*http.To("flag-ready").back());
        // Two frames let the loss be noticed. The 120 after them, 1.875 s, leave time for a new
        // check-in, and it is the answer to that one, still without serverReady, that brings the
        // button back.
        Frames(2);
        Frames(60 * 2);
        AnswerCheckIn(full);
        EXPECT_TRUE(found.ready.entity->ActiveSelf());
        EXPECT_FALSE(found.controller->waitingText->ActiveSelf());
    }
    ASSERT_TRUE(TapOn(*found.ready.entity));
    // Now the service takes the Ready. Only this seat is flagged and there is no secret, so the
    // page keeps waiting and does not start joining.
    http.To("flag-ready")
        .back()
        ->request->Complete(
            200,
            R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"},"serverReady":true})");
    Frames(60 * 2);
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"},)"
                  R"("serverReady":true})");
    EXPECT_FALSE(found.ready.entity->ActiveSelf()) << "the service has it: waiting for the other player";
    EXPECT_TRUE(found.controller->waitingText->ActiveSelf());
    // Three lost sends and the one that was taken; a resend made without a tap would raise the
    // count.
    EXPECT_EQ(http.To("flag-ready").size(), 4u);
}

// The partner cancels or vanishes: the found page goes and the tab says the search goes on.
TEST_F(InternetTabTest, APartnerWhoLeavesTheFoundMatchLeavesThisPlayerSearching) {
    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    matchMaker->uniqueIdentifier = "a";
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"}})");
    Frames(SLIDE_FRAMES);
    ASSERT_TRUE(internet.gameFound.page->IsShowing());
    EXPECT_EQ(Status(), InternetGameUIManager::HOSTING_GAME);
    // Leaves 1.875 s for the next check-in to go out. Its answer has no clientPlayer any more,
    // which is how this side learns that the partner has gone.
    Frames(60 * 2);
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"}})");
    Frames(SLIDE_FRAMES);
    EXPECT_FALSE(internet.gameFound.page->IsShowing());
    EXPECT_EQ(Status(), InternetGameUIManager::SEARCHING_FOR_GAME);
    EXPECT_TRUE(matchMaker->isMatchMakerEnabled);
}

// Closing the page or starting another game ends the search; a found page never opens over a game.
TEST_F(InternetTabTest, TheSearchEndsWithThePageOrAnotherGameAndNeverOffersAMatchOverAGame) {
    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    ASSERT_TRUE(TapOn(*multiplayer.close.entity));
    EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
    EXPECT_EQ(http.To("leave-match").size(), 1u);
    // The same 300 frames are enough for a retry in the lost-service test, so an unchanged count
    // here shows that the polling has stopped.
    const size_t checkIns = http.To("check-in").size();
    Frames(60 * 5);
    EXPECT_EQ(http.To("check-in").size(), checkIns);

    OpenInternetTab();
    ASSERT_TRUE(TapOn(*internet.play.entity));
    // Raises the event directly, so the search ends through the listener alone and no real game
    // has to be started.
    creator->m_GameDidStart.Invoke(GameOptions::QuickGame());
    EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
    EXPECT_EQ(http.To("leave-match").size(), 2u);

    auto& game = scene.CreateEntity("Game").AddComponent<GameHandler>();
    game.gameInProgress.Set(true);
    // Enabled straight on the match-maker, past the page, so that a full match arrives while
    // gameInProgress is set.
    matchMaker->EnableMatchMaker();
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"}})");
    Frames(SLIDE_FRAMES);
    EXPECT_FALSE(internet.gameFound.page->IsShowing());
}

TEST_F(InternetTabTest, TheDeveloperPanelRunsTheProtocolWithAMockSecondPlayer) {
    MatchMakerDeveloperPanel& panel = BuildMatchMakerDeveloperPanel(pagesLayer, *matchMaker, nullptr);
    Frames(1);
    EXPECT_FALSE(panel.panel->ActiveSelf());
    matchMaker->showGUI = true;
    matchMaker->uniqueIdentifier = "dev";
    // The panel follows showGUI on a tick, so a frame has to pass after the flag changes, here and
    // at the end.
    Frames(1);
    ASSERT_TRUE(panel.panel->ActiveSelf());
    EXPECT_EQ(panel.enable.label->text, "Enable");
    ASSERT_TRUE(TapOn(*panel.enable.entity));
    EXPECT_TRUE(matchMaker->isMatchMakerEnabled);
    Frames(1);
    EXPECT_EQ(panel.enable.label->text, "Disable");
    // Adds a mock second player who checks in under this device's id with -C added: dev gives
    // dev-C. The first check-in came from Enable, so the mock's is at index 1.
    ASSERT_TRUE(TapOn(*panel.panel->FindChild("AddClientButton")));
    ASSERT_EQ(http.To("check-in").size(), 2u);
    EXPECT_EQ(ScriptedHttpClient::Field(*http.To("check-in")[1], "playerId"), "dev-C");
    // Completes the mock's check-in, the newest of the two. The panel then shows the match from
    // that reply.
    AnswerCheckIn(
        R"({"_id":"m","netcodeVersion":1,"serverPlayer":{"playerId":"dev"},"clientPlayer":{"playerId":"dev-C"}})");
    Frames(1);
    EXPECT_EQ(panel.fields[0]->text, "Server Player ID: dev");
    EXPECT_EQ(panel.fields[3]->text, "Client Player ID: dev-C");
    EXPECT_EQ(panel.fields[5]->text, "Status: Forming");
    EXPECT_FALSE(panel.fields[6]->GetEntity().ActiveSelf()) << "the match name only while hosting or joining";
    // The mock is flagged ready first and this device second; the indexes into readies below
    // depend on that order.
    ASSERT_TRUE(TapOn(*panel.panel->FindChild("ClientReadyButton")));
    ASSERT_TRUE(TapOn(*panel.panel->FindChild("FlagReadyButton")));
    const auto readies = http.To("flag-ready");
    ASSERT_EQ(readies.size(), 2u);
    EXPECT_EQ(ScriptedHttpClient::Field(*readies[0], "playerId"), "dev-C");
    EXPECT_EQ(ScriptedHttpClient::Field(*readies[1], "playerId"), "dev");
    matchMaker->showGUI = false;
    Frames(1);
    EXPECT_FALSE(panel.panel->ActiveSelf());
}

}  // namespace
}  // namespace sixdice
