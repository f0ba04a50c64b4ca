#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/Coach.h"
#include "rules/GameRecord.h"

namespace sixdice {

// Each side's chance to win when a turn began.
struct TurnChance {
    int turn = 0;
    double player = 0.0;
    double opponent = 0.0;
};

// A decision that gave chance away, with what the expert would have done instead.
struct CostlyDecision {
    int turn = 0;
    PlayerType side = PlayerType::Player;
    double cost = 0.0;  // points of chance
    std::string chose;
    std::string expert;
};

// Where a game was won or lost: the chances across its turns and the decisions that cost most.
struct GameReview {
    static constexpr std::size_t COSTLIEST = 3;

    std::vector<TurnChance> chances;
    std::vector<CostlyDecision> costliest;  // largest first, at most COSTLIEST

    nlohmann::ordered_json ToJson() const;
};

// The record must be one FromText accepts (or that a game made); the coach's table must be the record's
// rules.
GameReview ReviewGame(const GameRecord& record, const Coach& coach);
// A decision in words: "keep 1 5, throw on".
std::string DescribeDecision(const std::vector<int>& faces, unsigned keepMask, bool bank);
const char* SideKey(PlayerType side);

}  // namespace sixdice
