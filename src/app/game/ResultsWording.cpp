#include "app/game/ResultsWording.h"

#include "match/SideNames.h"

namespace sixdice::game {

ResultsWording ResultsWording::For(GameType gameType, bool localWon, bool conceded) {
    if (gameType == GameType::SplitScreen) {
        // The device's side is the first player's; the other person plays the second.
        const PlayerType winner = localWon ? PlayerType::Player : PlayerType::Opponent;
        const PlayerType loser = localWon ? PlayerType::Opponent : PlayerType::Player;
        return {true, SideNames::SplitScreenName(winner) + " wins",
                conceded ? SideNames::SplitScreenName(loser) + " conceded"
                         : SideNames::SplitScreenName(winner) + " banked the winning score"};
    }
    if (localWon) {
        return {true, "Victory!", conceded ? "Your opponent conceded" : "You banked the winning score"};
    }
    return {false, "Defeat", conceded ? "You conceded" : "Your opponent won this time"};
}

}  // namespace sixdice::game
