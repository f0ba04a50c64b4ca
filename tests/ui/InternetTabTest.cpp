/*
 * Plays the internet tab and its pages against a scripted HTTP client, so each test decides when
 * and how the match-maker service answers. A tap on Play enables the match-maker, which posts a
 * check-in; the test completes or fails that request, runs a few frames and reads the status text
 * and buttons. Crowns come from a token manager over temporary preferences, and the readiness of
 * the video from a flag in the fixture. Later tests go on to the page for a found match and to the
 * developer panel, which drives the same protocol by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestFixture.h"
#include "match/GameCreator.h"
#include "net/EnvironmentSO.h"
#include "net/MyMatchMaker.h"
#include "net/NetworkGameManager.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/TokenManager.h"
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
    static constexpr int SLIDE_FRAMES = 40;

    // The HTTP client is set before the networking components exist, so none of them can start
    // without it. The null passed to the page builder means that no local match-maker is present,
    // and the last frame lets the new components start.
    InternetTabTest()
        : pagesLayer(scene.CreateEntity("Pages", &root)), networking(scene.CreateEntity("Networking")) {
        HttpClient::SetCurrent(&http);
        pagesLayer.AddComponent<ui2d::RectTransform>().Stretch();
        environment.matchMakerUri = "http://mm.test/";
        networking.AddComponent<NetworkGameManager>();
        store = &networking.AddComponent<EnvironmentStore>();
        store->environment = &environment;
        matchMaker = &networking.AddComponent<MyMatchMaker>();
        tokens = &scene.CreateEntity("Tokens").AddComponent<TokenManager>(prefs);
        multiplayer = BuildMultiplayerPage(pagesLayer, nullptr);
        internet = BuildInternetPanel(multiplayer, pagesLayer, *matchMaker, store, tokens);
        // The lambda reads adReady at each call, so a test can change the flag after the panel is
        // built.
        internet.controller->rewardedAdReady = [this] { return adReady; };
        Frames(1);
    }
    // The members, http among them, die before the scene in the base class. Clearing the global
    // pointer here keeps components destroyed later from reaching a dead client.
    ~InternetTabTest() override { HttpClient::SetCurrent(nullptr); }

    // A failed ASSERT leaves only this helper: the test that called it is marked as failed but
    // runs on. The slide must finish before the tap, or the tab is not yet where it will rest.
    void OpenInternetTab() {
        multiplayer.page->Show();
        Frames(SLIDE_FRAMES);
        ASSERT_TRUE(TapOn(*internet.tab.entity));
        Frames(1);
    }
    const std::string& Status() const { return internet.status->text; }
    bool Shown(const widgets::ButtonParts& button) const { return button.entity->ActiveInHierarchy(); }
    bool Enabled(const widgets::ButtonParts& button) const { return button.button->Interactable(); }
    // Answers the newest check-in, so one must have been sent already: back() on an empty list is
    // undefined. The two frames give the match-maker and then the panel time to act on the answer.
    void AnswerCheckIn(const std::string& body) {
        http.To("check-in").back()->request->Complete(200, body);
        Frames(2);
    }

    ScriptedHttpClient http;
    testing::TempFolder folder;
    PrefsStore prefs{FileSystem::Disk(), folder.Path() / "prefs.json"};
    EnvironmentSO environment;
    Entity& pagesLayer;
    Entity& networking;
    EnvironmentStore* store = nullptr;
    MyMatchMaker* matchMaker = nullptr;
    TokenManager* tokens = nullptr;
    MultiplayerScreen multiplayer;
    InternetScreen internet;
    bool adReady = false;
};

TEST_F(InternetTabTest, TheTabShowsTheCrownsAndPlaySearchesUntilCancelled) {
    OpenInternetTab();
    EXPECT_TRUE(internet.panel->ActiveSelf());
    // With an empty preferences file the token manager starts at six.
    EXPECT_EQ(internet.tokens->text, "6 Crowns");
    EXPECT_TRUE(Shown(internet.play));
    EXPECT_TRUE(Enabled(internet.play));
    EXPECT_FALSE(Shown(internet.cancel));
    ASSERT_TRUE(TapOn(*internet.play.entity));
    EXPECT_EQ(Status(), InternetGameUIManager::SEARCHING_FOR_GAME);
    EXPECT_FALSE(Shown(internet.play));
    EXPECT_TRUE(Shown(internet.cancel));
    ASSERT_EQ(http.To("check-in").size(), 1u);
    // The second player in the answer is what moves the status on from searching; an answer with
    // serverPlayer alone leaves it there.
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"}})");
    EXPECT_EQ(Status(), InternetGameUIManager::HOSTING_GAME);
    ASSERT_TRUE(TapOn(*internet.cancel.entity));
    EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
    // Cancelling after a match was formed must also tell the service, besides switching the
    // match-maker off.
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
    // Calls the handler past the disabled button: it has to refuse by itself, so no check-in may
    // go out.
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
    // The failed request is retried without a tap. Over these 300 frames exactly one more check-in
    // is expected, so it must neither stop trying nor flood the service.
    Frames(60 * 5);
    ASSERT_EQ(http.To("check-in").size(), 2u);
    AnswerCheckIn(R"({"_id":"m","serverPlayer":{"playerId":"a"}})");
    EXPECT_EQ(Status(), InternetGameUIManager::SEARCHING_FOR_GAME);
}

TEST_F(InternetTabTest, TheVideoIsOfferedOnlyBelowTheCapWhileNotSearchingAndReady) {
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
        // Each round starts from a closed page and a stopped search, or the search of the third
        // row would still hide the Play button in the fourth. The tokens and flag are set before
        // the tab opens again.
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
    // The id must match a player in the answer, so that this client finds itself as the server
    // player. It is set before the answer arrives, and the flag-ready request then carries it.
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
    ASSERT_EQ(http.To("flag-ready").size(), 1u);
    EXPECT_EQ(ScriptedHttpClient::Field(*http.To("flag-ready")[0], "playerId"), "a");
    EXPECT_FALSE(found.ready.entity->ActiveSelf());
    EXPECT_TRUE(waiting.ActiveSelf());
    // Both ready flags together with the secret let the set-up begin: waiting gives way to joining
    // and the buttons go.
    http.To("flag-ready")[0]->request->Complete(
        200, R"({"_id":"m","serverPlayer":{"playerId":"a"},"clientPlayer":{"playerId":"b"},)"
             R"("serverReady":true,"clientReady":true,"matchSecret":"s"})");
    Frames(1);
    EXPECT_TRUE(joining.ActiveSelf());
    EXPECT_FALSE(found.controller->pageButtons->ActiveSelf());
    // The set-up has no relay to talk to here: it gives up, and the page closes and resets.
    Frames(SLIDE_FRAMES);
    EXPECT_FALSE(found.page->IsShowing());
    // The page is reused for the next match, so closing must restore what joining changed. The
    // failure is then told on the tab, whose page stayed open underneath.
    EXPECT_TRUE(found.controller->pageButtons->ActiveSelf());
    EXPECT_FALSE(joining.ActiveSelf());
    EXPECT_EQ(Status(), MyMatchMaker::CREATE_FAILED);
    EXPECT_TRUE(multiplayer.page->IsShowing());
}

TEST_F(InternetTabTest, TheDeveloperPanelRunsTheProtocolWithAMockSecondPlayer) {
    MatchMakerDeveloperPanel& panel = BuildMatchMakerDeveloperPanel(pagesLayer, *matchMaker, nullptr);
    Frames(1);
    EXPECT_FALSE(panel.panel->ActiveSelf());
    matchMaker->showGUI = true;
    matchMaker->uniqueIdentifier = "dev";
    // The panel follows showGUI frame by frame, so a frame has to pass after each change of the
    // flag.
    Frames(1);
    ASSERT_TRUE(panel.panel->ActiveSelf());
    EXPECT_EQ(panel.enable.label->text, "Enable");
    ASSERT_TRUE(TapOn(*panel.enable.entity));
    EXPECT_TRUE(matchMaker->isMatchMakerEnabled);
    Frames(1);
    EXPECT_EQ(panel.enable.label->text, "Disable");
    ASSERT_TRUE(TapOn(*panel.panel->FindChild("AddClientButton")));
    ASSERT_EQ(http.To("check-in").size(), 2u);
    // The mock player's id is this client's id with "-C" added, so "dev" gives "dev-C" and the
    // service sees two different players.
    EXPECT_EQ(ScriptedHttpClient::Field(*http.To("check-in")[1], "playerId"), "dev-C");
    // This completes the mock's check-in, the newer of the two, and the panel shows the match from
    // it all the same.
    AnswerCheckIn(
        R"({"_id":"m","netcodeVersion":1,"serverPlayer":{"playerId":"dev"},"clientPlayer":{"playerId":"dev-C"}})");
    Frames(1);
    EXPECT_EQ(panel.fields[0]->text, "Server Player ID: dev");
    EXPECT_EQ(panel.fields[3]->text, "Client Player ID: dev-C");
    EXPECT_EQ(panel.fields[5]->text, "Status: Forming");
    EXPECT_FALSE(panel.fields[6]->GetEntity().ActiveSelf()) << "the match name only while hosting or joining";
    ASSERT_TRUE(TapOn(*panel.panel->FindChild("ClientReadyButton")));
    ASSERT_TRUE(TapOn(*panel.panel->FindChild("FlagReadyButton")));
    const auto readies = http.To("flag-ready");
    ASSERT_EQ(readies.size(), 2u);
    // The requests come in the order of the taps, and each button must flag its own player: the
    // mock first, then this client.
    EXPECT_EQ(ScriptedHttpClient::Field(*readies[0], "playerId"), "dev-C");
    EXPECT_EQ(ScriptedHttpClient::Field(*readies[1], "playerId"), "dev");
    matchMaker->showGUI = false;
    Frames(1);
    EXPECT_FALSE(panel.panel->ActiveSelf());
}

}  // namespace
}  // namespace sixdice
