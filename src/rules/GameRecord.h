#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/AIDifficulty.h"
#include "rules/GameOptions.h"
#include "rules/PlayerType.h"

namespace sixdice {

// One throw and what its side did with it.
struct RecordedThrow {
    std::vector<int> faces;  // in throw order, 1 to 6
    unsigned keepMask = 0;   // bit i keeps face i; 0: the throw scored nothing (a bust)
    bool bank = false;       // after the keep: bank, or throw on

    // What the kept faces score as one keep; 0 for a bust or a keep with a die that scores nothing.
    int KeepPoints() const;
    // The dice the next throw of the turn throws: the ones not kept, or all six back after hot dice.
    int DiceLeft() const;

    bool operator==(const RecordedThrow&) const = default;
};

struct RecordedTurn {
    PlayerType side = PlayerType::Player;
    std::vector<RecordedThrow> throws;

    bool operator==(const RecordedTurn&) const = default;
};

// A whole game as compact text: its options, who threw first, every throw's faces and each decision,
// and a checksum; enough to replay and review it. A game given up ends inside a turn.
struct GameRecord {
    static constexpr std::string_view HEADER = "sixdice-record 1";

    GameType gameType = GameType::Quick;
    int winningScore = 2000;
    int pointsToStart = 0;
    int komi = 0;
    bool againstAI = true;
    AIDifficulty difficulty = AIDifficulty::Basic;
    PlayerType firstPlayer = PlayerType::Player;
    // The seed the game was played on, when it is known (the simulator's).
    std::optional<std::uint64_t> seed;
    std::vector<RecordedTurn> turns;

    bool operator==(const GameRecord&) const = default;

    static GameRecord ForGame(const GameOptions& options, PlayerType firstPlayer);
    // The banked points a side starts with: the head start of whoever throws second.
    int StartBanked(PlayerType side) const;
    // The keep as the record writes it: the same faces, each taken at its first unkept place.
    static unsigned CanonicalKeep(const std::vector<int>& faces, unsigned keepMask);

    std::string ToText() const;
    // Nothing, and a logged error naming the fault, for a damaged record or one the rules rule out.
    static std::optional<GameRecord> FromText(std::string_view text);
};

// One throw of a replayed record, with where its side stood when it threw.
struct ReplayedThrow {
    int turn = 0;  // from 1
    PlayerType side = PlayerType::Player;
    int banked = 0;
    int otherBanked = 0;
    int turnPoints = 0;  // set aside on earlier throws of this turn
    const RecordedThrow* thrown = nullptr;
};

// Walks a record by the rules, calling `onTurn` at the start of every turn (turn, side, its banked, the
// other's banked) and `onThrow` for every throw; the first fault it meets is returned, and nothing
// after it is walked.
struct RecordReplay {
    std::function<void(int turn, PlayerType side, int banked, int otherBanked)> onTurn;
    std::function<void(const ReplayedThrow&)> onThrow;

    std::optional<std::string> Run(const GameRecord& record) const;
};

}  // namespace sixdice
