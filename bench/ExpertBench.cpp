/*
 * Times three uses of an ExpertTable: solving it for a set of rules, choosing a move from it, and
 * restoring it from its serialized bytes. The decision and read benchmarks solve their table
 * before the timed loop, so only the solve benchmark pays for that work. Decisions use real
 * ScoreSetResult objects, built from dice entities whose face values are rewritten for each throw.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "rules/DiceAIExpert.h"
#include "rules/ExpertTable.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"
#include "rules/ThrowOutcomes.h"

namespace sixdice {
namespace {

// Solving one rule set: args are the winning score, the points to start and the worker threads (0: the
// machine's, up to eight). Memory: the table kept afterwards and the solver's working values.
void BM_ExpertSolve(benchmark::State& state) {
    const ExpertRules rules{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const auto threads = static_cast<unsigned>(state.range(2));
    // Called ahead of the loop so that any work done by its first call stays out of the solving
    // time.
    ThrowOutcomes::Get();
    // Lives outside the loop because the counters read the last solved table.
    std::optional<ExpertTable> solved;
    for (auto _ : state) {
        solved.emplace(ExpertTable::Solve(rules, {}, threads));
        benchmark::DoNotOptimize(solved->WinProbability(0, 0));
    }
    // One position for each pair of indices, so Size() squared. The solver figure is calculated
    // from this at one double each, not measured: a size of 40 gives 1600 positions and 12800
    // bytes.
    const auto positions = static_cast<double>(solved->Size()) * solved->Size();
    state.counters["tableBytes"] = static_cast<double>(solved->MemoryBytes());
    state.counters["fileBytes"] = static_cast<double>(solved->ToBytes().size());
    state.counters["solverBytes"] = positions * static_cast<double>(sizeof(double));
}
// Each argument set is solved just once. The pairs that differ only in the last argument compare
// one thread with the default number.
BENCHMARK(BM_ExpertSolve)
    ->Args({1000, 0, 0})
    ->Args({2000, 0, 1})
    ->Args({2000, 0, 0})
    ->Args({2000, 500, 0})
    ->Args({3000, 0, 0})
    ->Args({5000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One decision after a throw of six, at positions all over the table: args are the winning score.
void BM_ExpertDecision(benchmark::State& state) {
    const int winningScore = static_cast<int>(state.range(0));
    const DiceAIExpert expert(std::make_shared<const ExpertTable>(ExpertTable::Solve({winningScore, 0})));
    ManualClock clock;
    Scene scene(clock);
    std::vector<Entity*> dice;
    std::vector<PlainDie*> faces;
    for (int i = 0; i < 6; ++i) {
        Entity& die = scene.CreateEntity("Die");
        faces.push_back(&die.AddComponent<PlainDie>(i, 1));
        dice.push_back(&die);
    }
    // A fixed seed repeats the same throws and scores on each run.
    Random random(5);
    for (auto _ : state) {
        // Throwing and scoring happen with the clock stopped, leaving only Choose in the
        // measurement.
        state.PauseTiming();
        std::optional<ScoreSetResult> thrown;
        // A throw worth nothing is a bust and leaves nothing to choose, so it is thrown again.
        do {
            for (PlainDie* face : faces) {
                face->dieValue = random.Range(1, 7);
            }
            thrown.emplace(dice);
        } while (thrown->potentialScore == 0);
        // Both scores are multiples of 50: a draw of 13 becomes 650.
        const int banked = random.Range(0, winningScore / 50) * 50;
        const int other = random.Range(0, winningScore / 50) * 50;
        state.ResumeTiming();
        benchmark::DoNotOptimize(expert.Choose(*thrown, banked, 0, other).winProbability);
    }
}
BENCHMARK(BM_ExpertDecision)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The bytes are read back under the same rules they were solved for, and the byte count turns the
// time into a throughput.
void BM_ExpertTableRead(benchmark::State& state) {
    const ExpertRules rules{static_cast<int>(state.range(0)), 0};
    const std::string bytes = ExpertTable::Solve(rules).ToBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExpertTable::FromBytes(bytes, rules));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ExpertTableRead)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixdice
