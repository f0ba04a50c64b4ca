/*
 * Builds the option sets for each kind of game and moves a player's points through a turn. The
 * factories fill the fields in declaration order and stop before difficulty, which keeps its
 * default. Points start as selectedPoints, may be set aside in roundPoints and end in
 * bankedPoints; a bust clears the first two.
 */
#include "rules/GameOptions.h"

#include <cmath>

#include "platform/core/Random.h"

namespace sixdice {

namespace {
constexpr int DEFAULT_WINNING_SCORE = 2000;
}

const char* GameTypeName(GameType type) {
    switch (type) {
        case GameType::Quick:
            return "Quick";
        case GameType::Custom:
            return "Custom";
        case GameType::Multiplayer:
            return "Multiplayer";
        case GameType::SplitScreen:
            return "SplitScreen";
    }
    return "Unknown";
}

GameOptions GameOptions::QuickGame() {
    return {GameType::Quick, {}, DEFAULT_WINNING_SCORE, FirstTurn::Player, 0, 0, true, 0};
}

GameOptions GameOptions::CustomGame(int _winningScore, FirstTurn _firstTurn, int _pointsToStart, int _komi) {
    return {GameType::Custom, {}, _winningScore, _firstTurn, _pointsToStart, _komi, true, 0};
}

GameOptions GameOptions::Multiplayer(int _tokenCost) {
    return {GameType::Multiplayer, {}, DEFAULT_WINNING_SCORE, FirstTurn::Random, 0, 0, false, _tokenCost};
}

GameOptions GameOptions::LAN() {
    return Multiplayer(0);
}

GameOptions GameOptions::SplitScreen() {
    return {GameType::SplitScreen, {}, DEFAULT_WINNING_SCORE, FirstTurn::Random, 0, 0, false, 0};
}

// For 2000 the product is 40, the quotient 0.8, rounded to 1, so the result is 50.
int GameOptions::GetKomi(int totalPointsNeeded) {
    // The product is rounded to single precision before the division, as the head-start table expects.
    const float product = static_cast<float>(totalPointsNeeded) * 0.02f;
    const float q = product / 50.0f;
    return static_cast<int>(std::nearbyint(q)) * 50;
}

// Draws from random only when firstTurn is neither fixed side, so repeated calls can then
// disagree; ask once per game and keep the answer.
PlayerType GameOptions::GetFirstTurnPlayerType(Random& random) const {
    switch (firstTurn) {
        case FirstTurn::Player:
            return PlayerType::Player;
        case FirstTurn::Opponent:
            return PlayerType::Opponent;
        default:
            return random.Value() < 0.5f ? PlayerType::Opponent : PlayerType::Player;
    }
}

void PlayerPointsStruct::ScoreToRound() {
    roundPoints += selectedPoints;
    selectedPoints = 0;
}

// Adds the current selection itself, so ScoreToRound need not run first. Total() is the same
// before and after.
void PlayerPointsStruct::ScoreToTotal() {
    bankedPoints += roundPoints + selectedPoints;
    roundPoints = 0;
    selectedPoints = 0;
}

void PlayerPointsStruct::Bust() {
    roundPoints = 0;
    selectedPoints = 0;
}

void GameStateStruct::ToggleCurrentPlayerTurn() {
    currentPlayerTurn = currentPlayerTurn == PlayerType::Player ? PlayerType::Opponent : PlayerType::Player;
}

}  // namespace sixdice
