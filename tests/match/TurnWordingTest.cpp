/*
 * Pins the exact texts for dice that score nothing, for a greyed tab and for each side's name and
 * turn. Each test walks a table of plain values in one loop, so no match or scene has to be built.
 * The reasons start from the selected faces, and the tab's reason also weighs the points; the
 * names follow from the game options, the device's own side and the side asked about.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/SideNames.h"
#include "match/TurnReasons.h"

namespace sixdice {
namespace {

// All three arguments are ints, so a swapped pair still compiles: the order is banked, round,
// selected.
PlayerPointsStruct Points(int banked, int round, int selected) {
    PlayerPointsStruct points;
    points.bankedPoints = banked;
    points.roundPoints = round;
    points.selectedPoints = selected;
    return points;
}

TEST(TurnReasonsTest, SaysWhichSelectedDiceScoreNothing) {
    struct Case {
        std::vector<int> faces;
        const char* said;
    };
    // Only dice left over from a scoring set are named: in 2, 2, 2, 3 the three 2s score, so just
    // the 3 appears. Equal faces share one phrase.
    const Case cases[] = {
        {{4}, "A single 4 scores nothing"},
        {{1, 4}, "A single 4 scores nothing"},
        {{6, 6}, "Two 6s score nothing"},
        {{2, 2, 2, 3}, "A single 3 scores nothing"},
        {{2, 3, 4, 6, 6}, "A 2, a 3, a 4 and two 6s score nothing"},
        {{5, 3, 3}, "Two 3s score nothing"},
        {{0}, "A die not read yet scores nothing"},
        // Every die scores: nothing to say.
        {{1, 5}, ""},
        {{4, 4, 4}, ""},
        {{1, 2, 3, 4, 5}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnReasons::NothingScores(c.faces), c.said) << c.said;
    }
}

TEST(TurnReasonsTest, TheGreyedTabsReasonFollowsTheSelectionAndThePointsToStart) {
    struct Case {
        std::vector<int> faces;
        PlayerPointsStruct points;
        int pointsToStart;
        const char* said;
    };
    // The bank's minimum is the points to start less the banked points, 500 - 200 = 300. It is not
    // what the turn still lacks: with 100 + 150 = 250 of 300 the text still says 300. Reaching it
    // exactly, 200 + 100, leaves nothing to say.
    const Case cases[] = {
        {{}, Points(0, 0, 0), 0, "Select scoring dice"},
        {{4}, Points(0, 0, 0), 0, "A single 4 scores nothing"},
        // Scoring dice below the points to start: Pass waits for the bank's minimum this turn.
        {{5}, Points(0, 0, 50), 300, "Bank needs 300 this turn"},
        {{1, 5}, Points(0, 100, 150), 300, "Bank needs 300 this turn"},
        // A head start counts towards it.
        {{1}, Points(200, 0, 100), 500, "Bank needs 300 this turn"},
        {{1}, Points(0, 200, 100), 300, ""},
        {{1}, Points(400, 0, 100), 300, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnReasons::WhyGreyed(c.faces, c.points, c.pointsToStart), c.said) << c.said;
    }
}

TEST(SideNamesTest, EachDeviceNamesItsOwnSideAndTheOther) {
    struct Case {
        GameOptions options;
        PlayerType local;
        PlayerType side;
        const char* name;
        const char* turn;
    };
    GameOptions lan = GameOptions::LAN();
    // In a LAN game equal local and asked sides give "You", differing ones "Opponent". Split
    // screen numbers both sides, the local one too.
    const Case cases[] = {
        {GameOptions::QuickGame(), PlayerType::Player, PlayerType::Player, "You", "Your turn"},
        {GameOptions::QuickGame(), PlayerType::Player, PlayerType::Opponent, "Computer", "Computer's turn"},
        {GameOptions::SplitScreen(), PlayerType::Player, PlayerType::Player, "Player 1", "Player 1's turn"},
        {GameOptions::SplitScreen(), PlayerType::Player, PlayerType::Opponent, "Player 2", "Player 2's turn"},
        {lan, PlayerType::Player, PlayerType::Opponent, "Opponent", "Opponent's turn"},
        // The joining device plays the Opponent side: it is "You" there.
        {lan, PlayerType::Opponent, PlayerType::Opponent, "You", "Your turn"},
        {lan, PlayerType::Opponent, PlayerType::Player, "Opponent", "Opponent's turn"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SideNames::Of(c.options, c.local, c.side), c.name);
        EXPECT_EQ(SideNames::TurnOf(c.options, c.local, c.side), c.turn);
    }
}

}  // namespace
}  // namespace sixdice
