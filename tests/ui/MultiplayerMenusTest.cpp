/*
 * Checks the multiplayer page as BuildMultiplayerPage makes it: its tabs, the LAN buttons with
 * their waiting page, and the split-screen start. A recording match-maker takes the place of the
 * networking, and listeners on the tab manager collect the chosen modes and count the closes.
 * Tests open the page, tap or call a handler, and compare those records with the panels and pages
 * on show. A second fixture builds the same page without a match-maker to see the LAN buttons fail
 * politely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "match/GameCreator.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/menus/ILocalMatchMaker.h"
#include "ui/menus/LanGameUIManager.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/menus/MultiplayerPageBuilder.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/menus/SplitScreenUI.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {
namespace {

// Writes down each call in order and does nothing else. Tests compare the whole list, so a missing
// or an extra Stop fails as surely as a wrong call.
class RecordingMatchMaker : public ILocalMatchMaker {
public:
    void HostLocalGame() override { calls.emplace_back("Host"); }
    void JoinLocalGame() override { calls.emplace_back("Join"); }
    void StopNetworking() override { calls.emplace_back("Stop"); }
    // Keeps the address in the entry, so a join by address cannot be mistaken for the plain Join.
    void JoinGameAt(const std::string& address) override { calls.emplace_back("Join " + address); }

    std::vector<std::string> calls;
};

// The multiplayer page as the game builds it, over a game creator, and opened: taps reach it.
class MultiplayerMenusTest : public UiTest {
protected:
    // 0.625 s at 1/64 s a frame, enough for a page to slide in or out before the next tap.
    static constexpr int SLIDE_FRAMES = 40;

    // The default argument gives ordinary tests a match-maker; passing false builds the page with
    // a null one. The members, matchMaker among them, exist before this body runs, so its address
    // can be handed to the page.
    explicit MultiplayerMenusTest(bool withMatchMaker = true)
        : creator(scene.CreateEntity("Game Creator").AddComponent<GameCreator>()),
          pagesLayer(scene.CreateEntity("Pages", &root)) {
        pagesLayer.AddComponent<ui2d::RectTransform>().Stretch();
        screen = BuildMultiplayerPage(pagesLayer, withMatchMaker ? &matchMaker : nullptr);
        // Listens before the page is first shown, so a mode raised by the opening itself would be
        // recorded too.
        screen.tabManager->m_NetworkModeOnSelect.AddListener(
            [this](NetworkMode mode) { selected.push_back(mode); });
        screen.tabManager->m_PageClose.AddListener([this] { ++pageCloses; });
        Frames(1);
    }

    void OpenPage() {
        screen.page->Show();
        Frames(SLIDE_FRAMES);
    }
    CanvasPage& waitingPage() { return *screen.lookingForGame.page; }
    const std::string& waitingTitle() { return screen.lookingForGame.controller->title->text; }

    GameCreator& creator;
    Entity& pagesLayer;
    RecordingMatchMaker matchMaker;
    MultiplayerScreen screen;
    std::vector<NetworkMode> selected;
    int pageCloses = 0;
};

TEST_F(MultiplayerMenusTest, TheFirstShowOpensTheLanTabAndLaterShowsKeepTheLastTab) {
    EXPECT_FALSE(screen.lanPanel->ActiveSelf());
    EXPECT_FALSE(screen.splitScreenPanel->ActiveSelf());
    OpenPage();
    EXPECT_TRUE(screen.tabManager->isInitialized);
    EXPECT_TRUE(screen.lanPanel->ActiveSelf());
    EXPECT_FALSE(screen.splitScreenPanel->ActiveSelf());
    // The first show picks the LAN tab without raising the select event; listeners hear only of
    // later choices.
    EXPECT_TRUE(selected.empty());

    ASSERT_TRUE(TapOn(*screen.splitScreenTab.entity));
    screen.page->Hide();
    Frames(SLIDE_FRAMES);
    OpenPage();
    EXPECT_FALSE(screen.lanPanel->ActiveSelf());
    EXPECT_TRUE(screen.splitScreenPanel->ActiveSelf());
    EXPECT_EQ(screen.tabManager->networkMode, NetworkMode::SplitScreen);
}

TEST_F(MultiplayerMenusTest, SelectingATabRaisesTheModeAndShowsOnlyItsPanel) {
    OpenPage();
    // The rows run on one page and build on each other. Index 7 must follow a split-screen row:
    // that panel still being shown is the proof that an unknown index moves nothing, though the
    // mode is still stored and raised as 7.
    struct Case {
        int tabIndex;
        NetworkMode mode;
        bool lanShown;
        bool splitScreenShown;
    };
    // The page has no internet panel, so the internet tab shows neither; an unknown index moves no panel.
    for (const Case& c :
         {Case{2, NetworkMode::SplitScreen, false, true}, Case{1, NetworkMode::LAN, true, false},
          Case{0, NetworkMode::Internet, false, false}, Case{2, NetworkMode::SplitScreen, false, true},
          Case{7, static_cast<NetworkMode>(7), false, true}}) {
        // Emptied for each row, so the comparison below also shows that one selection raises
        // exactly one event.
        selected.clear();
        screen.tabManager->HandleTabSelected(c.tabIndex);
        EXPECT_EQ(selected, std::vector<NetworkMode>{c.mode}) << c.tabIndex;
        EXPECT_EQ(screen.tabManager->networkMode, c.mode) << c.tabIndex;
        EXPECT_EQ(screen.lanPanel->ActiveSelf(), c.lanShown) << c.tabIndex;
        EXPECT_EQ(screen.splitScreenPanel->ActiveSelf(), c.splitScreenShown) << c.tabIndex;
    }
}

TEST_F(MultiplayerMenusTest, TheTabButtonsSelectTheirTabAndLightUp) {
    OpenPage();
    // The page opens on LAN, so split screen is tapped first and LAN after it. Each tab is thus
    // seen both chosen and not chosen, which catches a colour that is set but never put back.
    ASSERT_TRUE(TapOn(*screen.splitScreenTab.entity));
    EXPECT_EQ(selected, std::vector<NetworkMode>{NetworkMode::SplitScreen});
    EXPECT_TRUE(screen.splitScreenPanel->ActiveSelf());
    EXPECT_EQ(screen.splitScreenTab.face->color, theme::ACCENT);
    EXPECT_EQ(screen.lanTab.face->color, theme::SECONDARY);
    // The label follows its face, or the dark accent text is left on the slate face.
    EXPECT_EQ(screen.splitScreenTab.label->color, theme::DARK_TEXT);
    EXPECT_EQ(screen.lanTab.label->color, theme::TEXT);
    // So does the lip under it: no orange edge on the tab that is not chosen.
    const auto lip = [](const widgets::ButtonParts& tab) {
        return tab.entity->FindChild("Lip")->GetComponent<ui2d::Image>()->color;
    };
    EXPECT_EQ(lip(screen.lanTab), widgets::LipColor(widgets::SecondaryButton()));
    EXPECT_EQ(lip(screen.splitScreenTab), widgets::LipColor(widgets::AccentButton()));

    ASSERT_TRUE(TapOn(*screen.lanTab.entity));
    // The list is not cleared between the taps: two entries mean one event for each tap and none
    // from opening the page.
    EXPECT_EQ(selected, (std::vector<NetworkMode>{NetworkMode::SplitScreen, NetworkMode::LAN}));
    EXPECT_TRUE(screen.lanPanel->ActiveSelf());
    EXPECT_EQ(screen.lanTab.face->color, theme::ACCENT);
    EXPECT_EQ(screen.lanTab.label->color, theme::DARK_TEXT);
    EXPECT_EQ(screen.splitScreenTab.label->color, theme::TEXT);
    EXPECT_EQ(lip(screen.lanTab), widgets::LipColor(widgets::AccentButton()));
    EXPECT_EQ(lip(screen.splitScreenTab), widgets::LipColor(widgets::SecondaryButton()));
}

TEST_F(MultiplayerMenusTest, LeavingTheLanTabOrClosingThePageStopsNetworking) {
    OpenPage();
    // LAN is already the open tab. Choosing it again must not stop anything.
    screen.tabManager->HandleTabSelected(static_cast<int>(NetworkMode::LAN));
    EXPECT_TRUE(matchMaker.calls.empty());
    screen.tabManager->HandleTabSelected(static_cast<int>(NetworkMode::SplitScreen));
    EXPECT_EQ(matchMaker.calls, std::vector<std::string>{"Stop"});
    // This goes from split screen to the internet tab, so LAN is not being left, and still a
    // second Stop is sent. Stopping depends on the tab chosen and not on the one before it.
    screen.tabManager->HandleTabSelected(static_cast<int>(NetworkMode::Internet));
    EXPECT_EQ(matchMaker.calls, (std::vector<std::string>{"Stop", "Stop"}));

    ASSERT_TRUE(TapOn(*screen.close.entity));
    // IsShowing turns false with the tap, before the page has slid out, so no frames are needed
    // here.
    EXPECT_FALSE(screen.page->IsShowing());
    EXPECT_EQ(pageCloses, 1);
    EXPECT_EQ(matchMaker.calls, (std::vector<std::string>{"Stop", "Stop", "Stop"}));
}

TEST_F(MultiplayerMenusTest, HostAndJoinWaitOnTheWaitingPageAndCancelStopsAndGoesBack) {
    struct Case {
        // A pointer to member names the button to tap, so one loop can run Host and Join through
        // the same steps.
        widgets::ButtonParts MultiplayerScreen::*button;
        std::string call;
        std::string title;
    };
    for (const Case& c : {Case{&MultiplayerScreen::host, "Host", "Waiting For Opponent"},
                          Case{&MultiplayerScreen::join, "Join", "Looking For Game"}}) {
        // The first round leaves Host and Stop in the list; they would spoil the comparison for
        // Join.
        matchMaker.calls.clear();
        OpenPage();
        ASSERT_TRUE(TapOn(*(screen.*c.button).entity)) << c.call;
        EXPECT_EQ(matchMaker.calls, std::vector<std::string>{c.call});
        EXPECT_FALSE(screen.page->IsShowing());
        EXPECT_TRUE(waitingPage().IsShowing());
        EXPECT_EQ(waitingTitle(), c.title);
        // Both pages have changed state already, but the waiting page must finish sliding in
        // before its Cancel can be tapped.
        Frames(SLIDE_FRAMES);

        ASSERT_TRUE(TapOn(*screen.lookingForGame.cancel.entity)) << c.call;
        EXPECT_EQ(matchMaker.calls, (std::vector<std::string>{c.call, "Stop"}));
        EXPECT_FALSE(waitingPage().IsShowing());
        EXPECT_TRUE(screen.page->IsShowing());
        Frames(SLIDE_FRAMES);
    }
}

TEST_F(MultiplayerMenusTest, AStartedGameClosesTheWaitingPageAndKeepsTheSession) {
    OpenPage();
    ASSERT_TRUE(TapOn(*screen.host.entity));
    Frames(SLIDE_FRAMES);
    creator.m_GameDidStart.Invoke(GameOptions::LAN());
    EXPECT_FALSE(waitingPage().IsShowing());
    EXPECT_FALSE(screen.page->IsShowing());
    // No Stop may follow Host here. The waiting page closes because the game began, and stopping
    // the network then would end the session it runs on.
    EXPECT_EQ(matchMaker.calls, std::vector<std::string>{"Host"});
}

TEST_F(MultiplayerMenusTest, SplitScreenStartAsksTheCreatorForASplitScreenGame) {
    OpenPage();
    ASSERT_TRUE(TapOn(*screen.splitScreenTab.entity));
    // Starts capturing before the tap, so an error logged by the tap itself would be caught as
    // well as one from the next frame.
    LogCapture log;
    ASSERT_TRUE(TapOn(*screen.startSplitScreen.entity));
    // The creator took the request: it holds off further starts and tries to host the game.
    EXPECT_GT(creator.holdTimer, 0.0f);
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameCreator: no session manager to host a game"));
}

TEST_F(MultiplayerMenusTest, SplitScreenStartWithoutACreatorIsALoggedNoOp) {
    // After this the creator reference must not be used again. The frame lets the removal go
    // through, and the assertion makes sure that singleton no longer points to it.
    scene.Destroy(creator.GetEntity());
    Frames(1);
    ASSERT_EQ(GameCreator::singleton, nullptr);
    LogCapture log;
    screen.splitScreen->HandleCreateButtonClick();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SplitScreenUI: no game creator to start a split-screen game"));
}

// The same page with no LAN match-maker behind it, for the case where the buttons have nothing to
// call.
class MultiplayerMenusWithoutLanTest : public MultiplayerMenusTest {
protected:
    MultiplayerMenusWithoutLanTest() : MultiplayerMenusTest(false) {}
};

TEST_F(MultiplayerMenusWithoutLanTest, LanButtonsLogAndLeaveThePageOpen) {
    OpenPage();
    LogCapture log;
    ASSERT_TRUE(TapOn(*screen.host.entity));
    // This tap can only land because the one on Host left the page open.
    ASSERT_TRUE(TapOn(*screen.join.entity));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LanGameUIManager: no local match-maker to host a game"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LanGameUIManager: no local match-maker to join a game"));
    EXPECT_TRUE(screen.page->IsShowing());
    EXPECT_FALSE(waitingPage().IsShowing());
}

}  // namespace
}  // namespace sixdice
