/*
 * Drives the overlay manager through the whole built interface: a result or a won die is
 * requested, shown if the screen is free and otherwise kept in overlayStack until the one on
 * screen is closed. Closing happens through a tapped button or a direct ExitClick, and the next
 * overlay appears within that same call. The tests follow this through the panels' active state,
 * the manager's flag and stack, the counters on the channels, the log and the blocker, which goes
 * some frames after the last overlay.
 */
#include "ui/overlays/GameOverlayManager.h"

#include <gtest/gtest.h>

#include <string>

#include "GameInterfaceFixture.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/overlays/GameResultsUI.h"
#include "ui/overlays/GameRewardsUI.h"

namespace sixdice {
namespace {

// The accessors dereference pointers filled in by the interface builder. The two OnScreen checks
// ask for the state in the hierarchy, so a panel under a hidden parent does not count as shown.
class GameOverlayTest : public GameInterfaceTest {
protected:
    GameOverlayManager& manager() { return *ui.overlays.manager; }
    GameResultsUI& results() { return *ui.overlays.results; }
    GameRewardsUI& rewards() { return *ui.overlays.rewards; }
    bool ResultsOnScreen() { return results().screen->ActiveInHierarchy(); }
    bool RewardOnScreen() { return rewards().gameRewardUI->ActiveInHierarchy(); }
};

TEST_F(GameOverlayTest, NothingIsUpBetweenGames) {
    EXPECT_FALSE(ResultsOnScreen());
    EXPECT_FALSE(RewardOnScreen());
    EXPECT_FALSE(manager().showingOverlay);
    EXPECT_TRUE(manager().overlayStack.empty());
    EXPECT_FALSE(BlockerUp());
}

TEST_F(GameOverlayTest, AWonDieShowsFirstAndTheResultsOnlyAfterItIsClosed) {
    LogCapture log;
    manager().ShowDieWonUI(DieWonInfo{"Ruby", {}});
    // The reward holds the screen, so the results wait. The stack counts waiting overlays and
    // leaves out the one shown, hence size 1 after two requests.
    manager().ShowWinScreen(GameOptions::QuickGame());
    EXPECT_TRUE(RewardOnScreen());
    EXPECT_FALSE(ResultsOnScreen());
    EXPECT_EQ(manager().overlayStack.size(), 1u);
    EXPECT_TRUE(BlockerUp());
    EXPECT_EQ(rewards().dieNameText->text, "Ruby");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Die Won: Ruby"));
    EXPECT_EQ(overlaysShown, 1);

    Frames(40);
    EXPECT_TRUE(TapOnScreen(*ui.overlays.collect.entity));
    EXPECT_FALSE(RewardOnScreen());
    EXPECT_TRUE(ResultsOnScreen());
    EXPECT_TRUE(results().victorySign->ActiveSelf());
    EXPECT_FALSE(results().defeatSign->ActiveSelf());
    EXPECT_EQ(PlaysOf("victory"), 1);
    EXPECT_TRUE(manager().showingOverlay);
    // One tap closes the reward and opens the results with no frame in between: hidden goes from 0
    // to 1 and shown from 1 to 2, while showingOverlay stays true.
    EXPECT_EQ(overlaysHidden, 1);
    EXPECT_EQ(overlaysShown, 2);

    Frames(40);
    EXPECT_TRUE(BlockerUp());
    EXPECT_TRUE(TapOnScreen(*ui.overlays.replay.entity));
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(ResultsOnScreen());
    EXPECT_FALSE(manager().showingOverlay);
    // The manager is free at once, but the blocker needs frames to go, so it is checked only after
    // these 32.
    Frames(32);
    EXPECT_FALSE(BlockerUp());
}

TEST_F(GameOverlayTest, WithoutADieTheResultsShowAtOnceAndClosingThemDropsTheBlocker) {
    manager().ShowLossScreen(GameOptions::Multiplayer(1));
    EXPECT_TRUE(ResultsOnScreen());
    EXPECT_TRUE(results().defeatSign->ActiveSelf());
    EXPECT_FALSE(results().victorySign->ActiveSelf());
    EXPECT_EQ(PlaysOf("defeat"), 1);
    EXPECT_FALSE(ui.overlays.replay.entity->ActiveSelf());
    Frames(40);
    EXPECT_TRUE(TapOnScreen(*ui.overlays.exit.entity));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(ResultsOnScreen());
    Frames(32);
    EXPECT_FALSE(BlockerUp());
    // This is the middle of the 540 by 960 window. False means that no interface element took the
    // tap; a blocker left up would have caught it.
    EXPECT_FALSE(Tap(Vec2(270, 480), &screen));  // the table gets its taps back
}

TEST_F(GameOverlayTest, EachGameTypeOffersItsButtons) {
    struct Case {
        GameType type;
        bool replay;
    };
    // Back and forth, so a button one game type showed cannot linger into the next.
    for (const Case& c :
         {Case{GameType::Quick, true}, Case{GameType::Multiplayer, false}, Case{GameType::Custom, true},
          Case{GameType::SplitScreen, true}, Case{GameType::Multiplayer, false}}) {
        SCOPED_TRACE(GameTypeName(c.type));
        manager().ShowResultUI(c.type, true);
        // Exit is a default button and one of the type's own: it ends up shown either way.
        EXPECT_TRUE(ui.overlays.exit.entity->ActiveSelf());
        EXPECT_EQ(ui.overlays.replay.entity->ActiveSelf(), c.replay);
        // Each round must close its results, or the next request would wait behind them and the
        // buttons checked would be the old ones. Five rounds give the five exits counted below.
        results().ExitClick();
    }
    EXPECT_EQ(exits, 5);
    EXPECT_FALSE(manager().showingOverlay);
}

TEST_F(GameOverlayTest, ATypeWithoutItsOwnEntryGetsTheDefaultButtons) {
    // Addresses are compared, so the lookup has to return the default list itself and not an equal
    // copy.
    EXPECT_EQ(&results().activeButtonsByGameType(GameType::Quick), &results().defaultButtons);
    EXPECT_EQ(&results().activeButtonsByGameType(GameType::Custom), &results().defaultButtons);
    EXPECT_NE(&results().activeButtonsByGameType(GameType::SplitScreen), &results().defaultButtons);
}

TEST_F(GameOverlayTest, BadValuesAreLoggedAndThePlayerIsNeverStuck) {
    LogCapture log;
    // An int is no GameOptions, so the manager falls back to a quick game and still shows the
    // results, which leaves the player a button to get out.
    manager().ShowWinScreen(std::any(42));
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "GameOverlayManager expected the game's GameOptions; showing the results of a quick game"));
    EXPECT_TRUE(ResultsOnScreen());
    results().ExitClick();

    // These entries go straight to AddOverlay, past the Show methods that build a proper value.
    // Each overlay has to refuse a wrong type itself and give the screen back; an entry that kept
    // it would leave later overlays waiting.
    manager().AddOverlay(OverlayObject(&results(), std::any(std::string("not a result"))));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameResultsUI.OnShow needs a GameResultsConfig"));
    manager().AddOverlay(OverlayObject(&rewards(), std::any(7)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameRewardsUI.DieWon needs a DieWonInfo"));
    manager().AddOverlay(OverlayObject(nullptr, std::any()));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "GameOverlayManager was given an overlay entry without an overlay"));

    EXPECT_FALSE(ResultsOnScreen());
    EXPECT_FALSE(RewardOnScreen());
    EXPECT_FALSE(manager().showingOverlay);
    EXPECT_TRUE(manager().overlayStack.empty());
    Frames(32);
    EXPECT_FALSE(BlockerUp());
}

TEST_F(GameOverlayTest, TheWonDieIsHandedToWhoeverDrawsIt) {
    Entity* drawnOn = nullptr;
    std::string drawnName;
    // The hook must run inside ShowDieWonUI, as no frame passes before the checks. The die travels
    // as a std::any, so the cast has to name the type put in below, a std::string.
    rewards().applyDieLooks = [&](Entity& dieEntity, const DieWonInfo& die) {
        drawnOn = &dieEntity;
        drawnName = std::any_cast<std::string>(die.die);
    };
    int didShow = 0;
    rewards().m_DidShowRewardUi.AddListener([&] { ++didShow; });
    manager().ShowDieWonUI(DieWonInfo{"Emerald", std::string("emerald-die")});
    EXPECT_EQ(drawnOn, ui.overlays.dieDisplay);
    EXPECT_EQ(drawnName, "emerald-die");
    EXPECT_EQ(didShow, 1);
}

TEST_F(GameOverlayTest, TwoResultsInARowAreBothSeen) {
    manager().ShowResultUI(GameType::Quick, true);
    // The same overlay object is queued twice with different values. The defeat must wait with its
    // own value and not overwrite the victory on screen; the first ExitClick then brings it up.
    manager().ShowResultUI(GameType::Quick, false);
    results().ExitClick();
    EXPECT_TRUE(ResultsOnScreen());
    EXPECT_TRUE(results().defeatSign->ActiveSelf());
    results().ExitClick();
    EXPECT_FALSE(ResultsOnScreen());
    EXPECT_FALSE(manager().showingOverlay);
}

}  // namespace
}  // namespace sixdice
