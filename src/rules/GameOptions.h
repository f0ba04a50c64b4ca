#pragma once

#include "rules/AIDifficulty.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Random;

// The member name also serves as the analytics level name.
enum class GameType : int { Quick = 0, Custom = 1, Multiplayer = 2, SplitScreen = 3 };

enum class FirstTurn : int { Player = 0, Opponent = 1, Random = 2 };

const char* GameTypeName(GameType type);

// Adjust the reward roll at the end of a game.
struct RewardRateModifiers {
    int global = 0;
    int rarity = 0;
};

struct GameOptions {
    GameType gameType = GameType::Quick;
    RewardRateModifiers rewardRateModifiers;
    int winningScore = 0;
    FirstTurn firstTurn = FirstTurn::Player;
    // Total (banked + turn + selected) needed before passing is allowed; 0 means none.
    int pointsToStart = 0;
    // 1: the player who throws second starts with GetKomi(winningScore) banked; anything else: no head start.
    int komi = 0;
    bool againstAI = false;
    int tokenCost = 0;
    // Which computer plays the Opponent side of a game against it. The computer plays on the host only,
    // so this never goes over the wire: a client's copy reads Basic.
    AIDifficulty difficulty = AIDifficulty::Basic;

    static GameOptions QuickGame();
    static GameOptions CustomGame(int _winningScore, FirstTurn _firstTurn, int _pointsToStart, int _komi);
    static GameOptions Multiplayer(int _tokenCost);
    static GameOptions LAN();
    static GameOptions SplitScreen();

    // About 2 % of the winning score in steps of 50, computed in single precision, halves to even.
    static int GetKomi(int totalPointsNeeded);
    PlayerType GetFirstTurnPlayerType(Random& random) const;
};

struct PlayerPointsStruct {
    int bankedPoints = 0;
    int roundPoints = 0;     // set aside on earlier throws of this turn
    int selectedPoints = 0;  // the dice selected on the current throw

    void ScoreToRound();
    void ScoreToTotal();
    int Total() const { return bankedPoints + roundPoints + selectedPoints; }
    void Bust();
};

// The whole state the host replicates; a fresh one is all zeros with Player on turn.
struct GameStateStruct {
    GameOptions gameOptions;
    PlayerType currentPlayerTurn = PlayerType::Player;
    PlayerPointsStruct playerPoints;
    PlayerPointsStruct opponentPoints;

    void ToggleCurrentPlayerTurn();
};

}  // namespace sixdice
