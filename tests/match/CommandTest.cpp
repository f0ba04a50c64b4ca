/*
 * Drives the roll, pass and die-tap commands of both sides and checks which ones the game accepts.
 * Each test starts a match, scripts the throw, waits for it to land and then acts through a side's
 * human controls, through the shared input signals, or leaves the computer to act. Points change
 * inside the command itself, whereas the tabs are checked only after a few frames. A refused
 * command leaves the state alone and raises a counter, which shows that it was turned down and not
 * merely without effect.
 */
#include <gtest/gtest.h>

#include "MatchTestScene.h"
#include "platform/core/Log.h"
#include "table/DieStateController.h"

namespace sixdice::test {
namespace {

using Commands = MatchTestScene;

TEST_F(Commands, TabsFollowTheSelectionAndThePointsToStart) {
    // The two scores are the state before the taps; roll and pass are the tabs expected to be
    // enabled after them.
    struct Case {
        const char* name;
        int pointsToStart;
        int roundPoints;
        std::vector<int> throwValues;
        std::vector<int> taps;
        bool roll;
        bool pass;
    };
    // A selection enables roll only if every selected die scores, so the 2 beside the 1 disables
    // both tabs. Pass also needs the points to start: 300 + 50 = 350 is short of 500, while three
    // 2s give 300 + 200 = 500, and exactly reaching the limit is enough. Tapping a die twice
    // deselects it.
    const std::vector<Case> cases = {
        {"nothing selected", 0, 0, {1, 5, 2, 2, 3, 4}, {}, false, false},
        {"a 1", 0, 0, {1, 5, 2, 2, 3, 4}, {0}, true, true},
        {"a 1 and a 2", 0, 0, {1, 5, 2, 2, 3, 4}, {0, 2}, false, false},
        {"a 5 short of the points to start", 500, 300, {5, 3, 2, 4, 6, 6}, {0}, true, false},
        {"three 2s reach the points to start", 500, 300, {2, 2, 2, 3, 4, 6}, {0, 1, 2}, true, true},
        {"a 1 tapped twice", 0, 0, {1, 5, 2, 2, 3, 4}, {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old game is destroyed before the next is built. Assigning alone would construct the
        // new one first, and both would share static pointers such as the handler's singleton.
        game.reset();
        SceneOptions sceneOptions;
        sceneOptions.dataFolder = dataFolder;
        game = std::make_unique<HeadlessGame>(3, sceneOptions);
        Start(Options(false, FirstTurn::Player, 2000, c.pointsToStart));
        // Writing the round points straight into the state spares the test an earlier throw in the
        // same turn.
        State().playerPoints.roundPoints = c.roundPoints;
        Rolls(PlayerType::Player).script = {c.throwValues};
        WaitForThrow(PlayerType::Player);
        EXPECT_TRUE(Tabs().shown);
        // Listening starts after the throw, so only taps are counted; the tap that deselects a die
        // counts like the others.
        int thinking = 0;
        Side(PlayerType::Player).m_Thinking.AddListener([&] { ++thinking; });
        for (int i : c.taps) {
            Human(PlayerType::Player).DieClicked(Die(PlayerType::Player, i));
        }
        Frames(2);
        EXPECT_EQ(thinking, static_cast<int>(c.taps.size()));
        EXPECT_EQ(Tabs().rollEnabled, c.roll);
        EXPECT_EQ(Tabs().passEnabled, c.pass);
    }
}

TEST_F(Commands, RefusedTapsChangeNothing) {
    Start(Options(false));
    DicePlayer& player = Side(PlayerType::Player);
    DicePlayer& opponent = Side(PlayerType::Opponent);
    {
        // The first throw is already under way when the match has started, so even the side on
        // turn may not select yet. The log numbers dice from 1: index 0 is die 1.
        LogCapture log;
        Human(PlayerType::Player).DieClicked(Die(PlayerType::Player, 0));
        EXPECT_TRUE(player.diceRolling);
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Clicking NOT allowed for " + player.GetEntity().name + " on die 1"));
        EXPECT_FALSE(player.selected[0]);
    }
    // Two dice are set aside after the first throw, which leaves four values for the second.
    Rolls(PlayerType::Player).script = {{1, 1, 5, 2, 3, 4}, {1, 5, 2, 3}};
    WaitForThrow(PlayerType::Player);
    {
        SCOPED_TRACE("a die of the other side, also of the same index");
        LogCapture log;
        Human(PlayerType::Player).DieClicked(Die(PlayerType::Opponent, 0));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Clicking NOT allowed for "));
        EXPECT_FALSE(player.selected[0]);
        EXPECT_FALSE(Die(PlayerType::Opponent, 0)->GetComponent<DieStateController>()->isSelected);
    }
    {
        SCOPED_TRACE("the side not on turn");
        LogCapture log;
        Human(PlayerType::Opponent).DieClicked(Die(PlayerType::Opponent, 1));
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Clicking NOT allowed for " + opponent.GetEntity().name + " on die 2"));
        EXPECT_FALSE(opponent.selected[1]);
        Human(PlayerType::Opponent).PassTapped();
        Human(PlayerType::Opponent).RollTapped();
        EXPECT_FALSE(player.diceRolling);
        EXPECT_FALSE(player.passing);
    }
    {
        SCOPED_TRACE("roll and pass with nothing selected");
        Human(PlayerType::Player).RollTapped();
        Human(PlayerType::Player).PassTapped();
        EXPECT_FALSE(player.diceRolling);
        EXPECT_FALSE(player.passing);
    }
    Tap(PlayerType::Player, {0, 1});
    EXPECT_TRUE(player.selected[0]);
    EXPECT_EQ(State().playerPoints.selectedPoints, 200);
    Human(PlayerType::Player).RollTapped();
    {
        SCOPED_TRACE("a second roll tap before the tabs hide");
        // The first tap moved the 200 selected points into the round and set the dice rolling;
        // accepting a second one could add them twice.
        Human(PlayerType::Player).RollTapped();
        EXPECT_EQ(State().playerPoints.roundPoints, 200);
    }
    WaitForThrow(PlayerType::Player);
    {
        SCOPED_TRACE("a die set aside earlier in the turn");
        LogCapture log;
        Human(PlayerType::Player).DieClicked(Die(PlayerType::Player, 0));
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Clicking NOT allowed for " + player.GetEntity().name + " on die 1"));
        EXPECT_TRUE(player.locked[0]);
        EXPECT_FALSE(player.selected[0]);
    }
    // One tap during the throw, one on the other side's die, three commands from the side not on
    // turn, roll and pass without a selection, the second roll tap and the tap on the locked die:
    // 1 + 1 + 3 + 2 + 1 + 1 = 9.
    EXPECT_EQ(Handler().counters.refusedCommands, 9);
}

TEST_F(Commands, ADoublePassBanksOnce) {
    Start(Options(false));
    Rolls(PlayerType::Player).script = {{1, 5, 2, 3, 4, 6}};
    WaitForThrow(PlayerType::Player);
    Tap(PlayerType::Player, {0});
    int passes = 0;
    Side(PlayerType::Player).m_DidPass.AddListener([&] { ++passes; });
    Human(PlayerType::Player).PassTapped();
    Human(PlayerType::Player).PassTapped();
    // Banking happens within the first pass, before any frame runs; the turn changes hands only
    // later.
    EXPECT_EQ(State().playerPoints.bankedPoints, 100);
    {
        SCOPED_TRACE("a tap while the passing dice still move");
        Human(PlayerType::Player).DieClicked(Die(PlayerType::Player, 1));
        Human(PlayerType::Player).PassTapped();
        EXPECT_FALSE(Side(PlayerType::Player).selected[1]);
    }
    WaitUntil([this] { return State().currentPlayerTurn == PlayerType::Opponent; });
    // Time enough for a second pass to show itself, had one been queued.
    Frames(120);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(State().playerPoints.bankedPoints, 100);
    EXPECT_EQ(State().currentPlayerTurn, PlayerType::Opponent);
}

TEST_F(Commands, SplitScreenInputGoesToThePersonOnTurn) {
    Start(Options(false, FirstTurn::Opponent));
    Rolls(PlayerType::Opponent).script = {{1, 5, 2, 3, 4, 6}};
    WaitForThrow(PlayerType::Opponent);
    EXPECT_TRUE(Tabs().shown);
    // These signals name no side, so the game has to find the person on turn. The zero refusals
    // show that the input was not also sent to the side that is waiting.
    HumanInputSignals& input = game->Content().input;
    input.m_DieClicked.Invoke(Die(PlayerType::Opponent, 0));
    Frames(2);
    EXPECT_TRUE(Side(PlayerType::Opponent).selected[0]);
    EXPECT_TRUE(Tabs().rollEnabled);
    EXPECT_EQ(Handler().counters.refusedCommands, 0);
    input.m_PassTapped.Invoke();
    EXPECT_EQ(State().opponentPoints.bankedPoints, 100);
    EXPECT_EQ(Handler().counters.refusedCommands, 0);
}

TEST_F(Commands, TheComputerSelectsAndActsOneRealSecondLater) {
    Start(Options(true, FirstTurn::Opponent));
    Rolls(PlayerType::Opponent).script = {{1, 1, 1, 1, 1, 2}};
    int thinking = 0;
    // Added before the throw lands, because the computer has made its selection by the time the
    // wait returns: one signal for each of the five 1s, none for the 2.
    Side(PlayerType::Opponent).m_Thinking.AddListener([&] { ++thinking; });
    WaitForThrow(PlayerType::Opponent);
    EXPECT_EQ(thinking, 5);
    EXPECT_GT(State().opponentPoints.selectedPoints, 0);
    EXPECT_FALSE(Tabs().shown);
    const double thrownAt = game->GetScene().Time().realTime;
    // Whether the computer rolls or passes is left open; a turn that has already gone over counts
    // as having acted too.
    WaitUntil([this] {
        return Side(PlayerType::Opponent).diceRolling || Side(PlayerType::Opponent).passing ||
               State().currentPlayerTurn == PlayerType::Player;
    });
    EXPECT_NEAR(game->GetScene().Time().realTime - thrownAt, 1.0, 0.1);
}

}  // namespace
}  // namespace sixdice::test
