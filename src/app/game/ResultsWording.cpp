/*
 * Builds the result texts from the values passed in and keeps no state. Both functions settle
 * split screen first, where SideNames names the two sides, and otherwise address the person at
 * this device as "you".
 */
#include "app/game/ResultsWording.h"

#include "match/SideNames.h"
#include "progression/NumberCulture.h"

namespace sixdice::game {

std::string ResultsWording::FinalScore(GameType gameType, PlayerType localSide, int playerBanked,
                                       int opponentBanked) {
    const NumberCulture& numbers = NumberCulture::Device();
    if (gameType == GameType::SplitScreen) {
        return SideNames::SplitScreenName(PlayerType::Player) + " " + numbers.FormatWhole(playerBanked) +
               " - " + numbers.FormatWhole(opponentBanked) + " " +
               SideNames::SplitScreenName(PlayerType::Opponent);
    }
    // The scores arrive by seat and are swapped for the second seat: with localSide Opponent, 1300
    // and 2050 give 2050 after "You" and 1300 before "Opponent".
    const bool near = localSide == PlayerType::Player;
    return "You " + numbers.FormatWhole(near ? playerBanked : opponentBanked) + " - " +
           numbers.FormatWhole(near ? opponentBanked : playerBanked) + " Opponent";
}

ResultsWording ResultsWording::For(GameType gameType, bool localWon, bool conceded) {
    if (gameType == GameType::SplitScreen) {
        // The device's side is the first player's; the other person plays the second.
        const PlayerType winner = localWon ? PlayerType::Player : PlayerType::Opponent;
        const PlayerType loser = localWon ? PlayerType::Opponent : PlayerType::Player;
        // The sign is the victory one even when localWon is false, as one of the two people at the
        // screen has won. With localWon false and conceded true, the second side wins and the line
        // says that the first conceded.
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
