#pragma once

#include <string>

#include "rules/GameOptions.h"

namespace sixdice::game {

// The results overlay's headline and line for one finished game, told from this device's side.
struct ResultsWording {
    bool victorySign = true;  // the gold sign and fanfare; false: the defeat sign
    std::string headline;
    std::string line;

    // `localWon`: the winner is this device's side. `conceded`: the loser gave up. A split-screen game
    // names the winning side, as both players look at the same screen.
    static ResultsWording For(GameType gameType, bool localWon, bool conceded);
    // Both final scores, this device's side first: "You 2,050 - 1,300 Opponent", or in split screen
    // "Player 1 2,050 - 1,300 Player 2".
    static std::string FinalScore(GameType gameType, PlayerType localSide, int playerBanked,
                                  int opponentBanked);
};

}  // namespace sixdice::game
