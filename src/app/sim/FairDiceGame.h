#pragma once

#include "match/MatchHooks.h"
#include "rules/AIDifficulty.h"
#include "rules/GameOptions.h"
#include "rules/GameRecord.h"
#include "rules/PlayerType.h"

namespace sixdice {

class Random;

struct FairDiceGameResult {
    bool finished = false;
    PlayerType winner = PlayerType::Player;
    PlayerType firstPlayer = PlayerType::Player;
    GameStateStruct finalState;
    MatchCounters counters;
};

// One whole game between two computers by the game's rules, without a table: every face is drawn from
// `random` (fair dice), the computers decide as on the table, and a roll or pass counts only when the
// host would accept it. For statistical runs of many thousands of games; the physics' fairness is the
// throw tool's to check.
// `record`, when given, receives every throw and decision.
FairDiceGameResult PlayFairDiceGame(const GameOptions& options, AIDifficulty player, AIDifficulty opponent,
                                    Random& random, GameRecord* record = nullptr);

}  // namespace sixdice
