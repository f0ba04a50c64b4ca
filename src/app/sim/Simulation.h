#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "match/MatchHooks.h"
#include "rules/AIDifficulty.h"
#include "rules/GameOptions.h"
#include "rules/GameRecord.h"
#include "rules/PlayerType.h"

namespace sixdice {

enum class SimMode { Quick, Custom, SplitScreen };

// Physics: thrown on the simulated table. Fair: faces drawn from the game's seeded random source, no table.
enum class SimDice { Physics, Fair };

struct SimOptions {
    int games = 1;
    std::uint64_t seed = 0;
    SimMode mode = SimMode::Quick;
    // Custom games only.
    int winningScore = 2000;
    int pointsToStart = 0;
    int komi = 0;
    FirstTurn firstTurn = FirstTurn::Player;
    SimDice dice = SimDice::Physics;
    // The computers of the two sides: the Player side's bot and the Opponent (the game's computer, or the
    // second bot in split screen).
    AIDifficulty player = AIDifficulty::Basic;
    AIDifficulty opponent = AIDifficulty::Basic;
    // Even games are thrown first by Player, odd ones by Opponent, whatever the mode says.
    bool alternateSeats = false;
    // Empty: a temporary folder, removed afterwards, so a player's real files are never touched.
    std::filesystem::path dataFolder;
    // A game still running after this much simulated time counts as unfinished.
    double maxGameSeconds = 3600.0;
    // Not empty: every game's record is written there, as game-N.sdrec (N from 1).
    std::filesystem::path recordFolder;
};

struct SimGame {
    bool finished = false;
    std::optional<PlayerType> winner;
    // Known when the simulator chose it (fair dice, alternating seats or a fixed first turn).
    std::optional<PlayerType> firstPlayer;
    int winningScore = 0;
    int playerBanked = 0;
    int opponentBanked = 0;
    MatchCounters counters;
    double simSeconds = 0.0;
    // Kept only when the options ask for records.
    std::optional<GameRecord> record;
    // Saves of the player data and preferences that did not reach the disk, and what the last one told.
    int failedSaves = 0;
    std::string saveFailure;
};

struct SimReport {
    std::vector<SimGame> games;
    double cpuSeconds = 0.0;
    // Records that could not be written to the record folder.
    int unwrittenRecords = 0;
};

// Plays whole games headless, with real physics and the Player side (both sides in split screen) played
// by bots through their human commands, or with fair dice by the rules alone. Game i runs on seed + i, so
// the same seed replays the same games.
SimReport RunSimulation(const SimOptions& options);

}  // namespace sixdice
