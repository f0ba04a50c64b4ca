#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "rules/Coach.h"
#include "rules/ExpertTable.h"
#include "rules/GameRecord.h"
#include "rules/GameReview.h"
#include "rules/ThrowScore.h"

namespace sixdice {
namespace {

std::shared_ptr<const ExpertTable> Table(int winningScore) {
    return std::make_shared<const ExpertTable>(ExpertTable::Solve({winningScore, 0}));
}

std::vector<int> Throw(std::mt19937& random, int dice) {
    std::uniform_int_distribution<int> face(1, 6);
    std::vector<int> faces;
    for (int i = 0; i < dice; ++i) {
        faces.push_back(face(random));
    }
    return faces;
}

// What the meter works out for one decision of a person: the chance after the throw, then after the
// dice are set aside; at positions all over a 2,000-point game. Memory: the table the coach reads.
void BM_CoachMeterPerDecision(benchmark::State& state) {
    const auto table = Table(2000);
    const Coach coach(table);
    std::mt19937 random(26);
    std::uniform_int_distribution<int> units(0, 39);
    std::uniform_int_distribution<int> dice(1, 6);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> faces = Throw(random, dice(random));
        while (ThrowScore::OfFaces(faces).potentialScore == 0) {
            faces = Throw(random, static_cast<int>(faces.size()));
        }
        const CoachPosition position{units(random) * 50, units(random) * 50, (units(random) % 8) * 50};
        state.ResumeTiming();
        const double thrown = coach.ThrownChance(faces, position);
        const CoachHint hint = coach.Hint(faces, position);
        const double kept = coach.SelectionChance(faces, hint.expert.keepMask, position);
        benchmark::DoNotOptimize(thrown + kept);
    }
    state.counters["tableBytes"] = static_cast<double>(table->MemoryBytes());
}
BENCHMARK(BM_CoachMeterPerDecision)->Unit(benchmark::kMicrosecond);

// A game of exactly 40 turns on seeded faces, both sides taking the expert's decision but for every
// fifth throw, where they take the largest keep and throw on.
GameRecord FortyTurns(const Coach& coach) {
    std::mt19937 random(40);
    GameRecord record;
    record.winningScore = coach.Table().Rules().winningScore;
    int banked[2] = {0, 0};
    int throws = 0;
    PlayerType side = PlayerType::Player;
    while (record.turns.size() < 40) {
        const int own = side == PlayerType::Opponent ? 1 : 0;
        RecordedTurn& turn = record.turns.emplace_back(RecordedTurn{side, {}});
        int dice = 6;
        int turnPoints = 0;
        while (true) {
            RecordedThrow thrown{Throw(random, dice), 0, false};
            if (ThrowScore::OfFaces(thrown.faces).potentialScore == 0) {
                turn.throws.push_back(thrown);
                break;
            }
            const CoachPosition position{banked[own], banked[1 - own], turnPoints};
            const CoachHint hint = coach.Hint(thrown.faces, position);
            thrown.keepMask = hint.expert.keepMask;
            thrown.bank = hint.expert.bank && ++throws % 5 != 0;
            const int points = thrown.KeepPoints();
            // Far from the winning score the game goes on; a bank that would win is a throw on.
            if (thrown.bank && banked[own] + turnPoints + points >= record.winningScore) {
                thrown.bank = false;
            }
            thrown.keepMask = GameRecord::CanonicalKeep(thrown.faces, thrown.keepMask);
            turn.throws.push_back(thrown);
            if (thrown.bank) {
                banked[own] += turnPoints + points;
                break;
            }
            turnPoints += points;
            dice = thrown.DiceLeft();
        }
        side = side == PlayerType::Opponent ? PlayerType::Player : PlayerType::Opponent;
    }
    return record;
}

// The review of a 40-turn game: the chances of every turn and the cost of every decision; args are the
// winning score (a bigger table makes each turn's sweep longer). Memory: the record as kept on disk.
void BM_CoachReviewOfFortyTurns(benchmark::State& state) {
    const Coach coach(Table(static_cast<int>(state.range(0))));
    const GameRecord record = FortyTurns(coach);
    std::size_t decisions = 0;
    for (const RecordedTurn& turn : record.turns) {
        decisions += turn.throws.size();
    }
    for (auto _ : state) {
        const GameReview review = ReviewGame(record, coach);
        benchmark::DoNotOptimize(review.costliest.size());
    }
    state.counters["turns"] = static_cast<double>(record.turns.size());
    state.counters["throws"] = static_cast<double>(decisions);
    state.counters["recordBytes"] = static_cast<double>(record.ToText().size());
}
BENCHMARK(BM_CoachReviewOfFortyTurns)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reading a 40-turn record back (checksum and a replay by the rules).
void BM_GameRecordRead(benchmark::State& state) {
    const std::string text = FortyTurns(Coach(Table(10000))).ToText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameRecord::FromText(text).has_value());
    }
}
BENCHMARK(BM_GameRecordRead)->Unit(benchmark::kMicrosecond);

// The browser's way to solve: a pair of positions a slice. The longest slice is what a frame may have to
// spare; args are the winning score.
void BM_ExpertSolveSlices(benchmark::State& state) {
    for (auto _ : state) {
        ExpertTableSolve solve({static_cast<int>(state.range(0)), 0});
        double longest = 0.0;
        int slices = 0;
        bool done = false;
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            done = solve.Advance(1);
            longest = std::max(
                longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ++slices;
        }
        state.counters["slices"] = slices;
        state.counters["longestSliceMs"] = longest * 1e3;
    }
}
BENCHMARK(BM_ExpertSolveSlices)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sixdice
