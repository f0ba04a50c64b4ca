/*
 * Plays through the pause menu and the lost-connection screen inside the full game interface,
 * checking which signals they raise and when. Menu choices close the page first and raise their
 * signal only once it has slid away, so the tests count frames around that moment. The disconnect
 * tests attach the screen to a fake handler, fire its signal by hand and cover both orders of
 * destruction, handler first and screen first. Each fixture counts raised signals in plain members
 * that its constructor connects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GameInterfaceFixture.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Button.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/overlays/GameDisconnectedUI.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/PageManager.h"

namespace sixdice {
namespace {

class PauseMenuTest : public GameInterfaceTest {
protected:
    PauseMenuTest() {
        pause().m_ConcedeClicked.AddListener([this] { ++concedes; });
        pause().m_RestartClicked.AddListener([this] { ++restarts; });
        pause().m_SettingsClicked.AddListener([this] { ++settings; });
    }
    PauseMenuController& pause() { return *ui.pauseMenu.controller; }
    CanvasPage& page() { return *ui.pauseMenu.page; }

    int concedes = 0;
    int restarts = 0;
    int settings = 0;
};

TEST_F(PauseMenuTest, RestartIsOfferedOnlyAgainstTheComputer) {
    EXPECT_EQ(PauseMenuController::singleton, &pause());
    ui2d::Button& restart = *ui.pauseMenu.restart.button;
    struct Case {
        GameOptions options;
        bool offered;
    };
    // Restart is offered for the quick and the custom game, and refused for split screen,
    // multiplayer and LAN. The cases mix both answers, so the button has to be switched on as well
    // as off by successive games.
    for (const Case& c : {Case{GameOptions::QuickGame(), true}, Case{GameOptions::SplitScreen(), false},
                          Case{GameOptions::CustomGame(5000, FirstTurn::Random, 0, 1), true},
                          Case{GameOptions::Multiplayer(1), false}, Case{GameOptions::LAN(), false}}) {
        pause().GameDidStartHandler(std::any(c.options));
        EXPECT_EQ(restart.Interactable(), c.offered) << GameTypeName(c.options.gameType);
    }
    LogCapture log;
    // The payload travels as std::any, so a wrong type is found only at run time. The LAN case
    // before this left Restart off, and the bad payload must not turn it on.
    pause().GameDidStartHandler(std::any(3));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "PauseMenuController.GameDidStartHandler expected the game's GameOptions"));
    EXPECT_FALSE(restart.Interactable());
}

TEST_F(PauseMenuTest, ThePauseButtonOpensTheMenuOverABlockedTable) {
    EXPECT_TRUE(TapOnScreen(*ui.controls.pauseButton.entity));
    EXPECT_TRUE(page().IsShowing());
    EXPECT_TRUE(ui.root.pageManager->IsPageOpenOrMoving());
    EXPECT_EQ(PlaysOf("tap"), 1);
    EXPECT_EQ(PlaysOf("paper.show"), 1);
    Frames(40);
    EXPECT_TRUE(BlockerUp());
    // The ribbon is under the blocker now: its buttons cannot be reached.
    EXPECT_TRUE(TapOnScreen(*ui.controls.settingsButton.entity));
    // The tap still lands on something, so its return value proves little; the unchanged sound
    // count shows that the settings button did not receive it.
    EXPECT_EQ(PlaysOf("tap"), 1);

    EXPECT_TRUE(TapOnScreen(*ui.pauseMenu.resume.entity));
    // The page stops counting as showing at once, while the page manager and the blocker are
    // checked only after the slide out has had its 32 frames.
    EXPECT_FALSE(page().IsShowing());
    Frames(32);
    EXPECT_FALSE(ui.root.pageManager->IsPageOpenOrMoving());
    EXPECT_FALSE(BlockerUp());
    EXPECT_EQ(concedes + restarts + settings, 0);
}

TEST_F(PauseMenuTest, ConcedeWhileTheMenuSlidesInActsOnceTheMenuHasSlidAway) {
    page().Show();
    // Eight frames leave the menu partway in, so Concede has to turn around a slide that is still
    // running.
    Frames(8);
    pause().Concede();
    EXPECT_FALSE(page().IsShowing());
    Frames(31);
    EXPECT_EQ(concedes, 0);  // still sliding away
    // Together with the 31 frames above, this brackets the end of the slide: the signal comes on
    // the 32nd or 33rd frame after Concede, so a changed slide time breaks this test.
    Frames(2);
    EXPECT_EQ(concedes, 1);
    // Waits well past the slide to show that the signal is not raised a second time.
    Frames(40);
    EXPECT_EQ(concedes, 1);
}

TEST_F(PauseMenuTest, EachMenuButtonRaisesItsOwnSignalAfterTheSlide) {
    struct Case {
        // A pointer to member names the button within PauseMenu, so one table can pair each button
        // with the counter its signal should raise.
        widgets::ButtonParts PauseMenu::*button;
        const int* counter;
    };
    for (const Case& c : {Case{&PauseMenu::restart, &restarts}, Case{&PauseMenu::settings, &settings},
                          Case{&PauseMenu::concede, &concedes}}) {
        page().Show();
        Frames(40);
        ASSERT_TRUE(TapOnScreen(*(ui.pauseMenu.*c.button).entity));
        EXPECT_EQ(*c.counter, 0);
        Frames(40);
        EXPECT_EQ(*c.counter, 1);
    }
    // Each counter reached 1 in its own case; a total of 3 shows that no tap also raised another
    // button's signal.
    EXPECT_EQ(concedes + restarts + settings, 3);
}

// A stand-in for one game's handler.
struct FakeGameHandler : IGameHandlerEvents {
    // Hands out the member by reference, so the listener connected while attaching and the test's
    // own Invoke meet on the same signal.
    Signal<>& DidDisconnect() override { return didDisconnect; }
    Signal<> didDisconnect;
};

class GameDisconnectedTest : public GameInterfaceTest {
protected:
    GameDisconnectedTest() {
        disconnected().moveCameraToMainMenu = [this] { ++cameraMoves; };
        disconnected().m_ExitButtonClicked.AddListener([this] { ++exitsClicked; });
    }
    GameDisconnectedUI& disconnected() { return *ui.disconnected.ui; }
    bool ScreenUp() const { return ui.disconnected.screen->ActiveInHierarchy(); }

    int cameraMoves = 0;
    int exitsClicked = 0;
};

TEST_F(GameDisconnectedTest, ALostGameShowsTheScreenAndExitLeadsBackToTheMenu) {
    FakeGameHandler handler;
    disconnected().AttachToGameHandler(handler);
    EXPECT_FALSE(ScreenUp());
    // The tabs are brought in first, so that finding the roll tab hidden after the exit tap shows
    // a real change.
    ui.controls.tabManager->ShowTabs();
    Frames(40);

    LogCapture log;
    handler.didDisconnect.Invoke();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GameDisconnectedUI.DisconnectHandler()"));
    EXPECT_TRUE(ScreenUp());
    EXPECT_TRUE(BlockerUp());
    Frames(40);

    EXPECT_TRUE(TapOnScreen(*ui.disconnected.exit.entity));
    EXPECT_EQ(exitsClicked, 1);
    EXPECT_EQ(cameraMoves, 1);
    EXPECT_FALSE(ScreenUp());
    EXPECT_FALSE(ui.controls.classicRoll->IsShowing());
    // The screen itself goes at once, but the blocker is given 32 frames to clear.
    Frames(32);
    EXPECT_FALSE(BlockerUp());
}

TEST_F(GameDisconnectedTest, EveryNewGameStartsWithTheScreenHidden) {
    auto first = std::make_unique<FakeGameHandler>();
    disconnected().AttachToGameHandler(*first);
    first->didDisconnect.Invoke();
    EXPECT_TRUE(ScreenUp());
    // The screen was connected to this handler's signal, so attaching to the next one must work
    // although the old signal no longer exists.
    first.reset();  // that game's handler is gone

    FakeGameHandler second;
    // Attaching alone hides a screen left up by the game before; no exit tap is needed.
    disconnected().AttachToGameHandler(second);
    EXPECT_FALSE(ScreenUp());
    Frames(32);
    EXPECT_FALSE(BlockerUp());
}

TEST_F(GameDisconnectedTest, AHandlerOutlivingTheScreenIsHarmless) {
    FakeGameHandler handler;
    disconnected().AttachToGameHandler(handler);
    scene.Destroy(*ui.root.root);
    Frames(1);
    // Capturing starts after the screen is destroyed, so a logged line could come only from a
    // listener that outlived it.
    LogCapture log;
    handler.didDisconnect.Invoke();
    EXPECT_FALSE(log.Contains(LogLevel::Info, "GameDisconnectedUI.DisconnectHandler()"));
}

}  // namespace
}  // namespace sixdice
