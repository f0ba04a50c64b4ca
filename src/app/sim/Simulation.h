#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "match/MatchHooks.h"
#include "rules/GameOptions.h"
#include "rules/PlayerType.h"

namespace sixdice {

enum class SimMode { Quick, Custom, SplitScreen };

struct SimOptions {
    int games = 1;
    std::uint64_t seed = 0;
    SimMode mode = SimMode::Quick;
    // Custom games only.
    int winningScore = 2000;
    int pointsToStart = 0;
    int komi = 0;
    FirstTurn firstTurn = FirstTurn::Player;
    // Empty: a temporary folder, removed afterwards, so a player's real files are never touched.
    std::filesystem::path dataFolder;
    // A game still running after this much simulated time counts as unfinished.
    double maxGameSeconds = 3600.0;
};

struct SimGame {
    bool finished = false;
    std::optional<PlayerType> winner;
    int winningScore = 0;
    int playerBanked = 0;
    int opponentBanked = 0;
    MatchCounters counters;
    double simSeconds = 0.0;
};

struct SimReport {
    std::vector<SimGame> games;
    double cpuSeconds = 0.0;
};

// Plays whole games headless with real physics, the Player side (both sides in split screen) played
// by bots through their human commands. Game i runs on seed + i, so the same seed replays the same games.
SimReport RunSimulation(const SimOptions& options);

}  // namespace sixdice
