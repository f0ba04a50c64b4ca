/*
 * Runs every possible throw of six dice through the rules in three ways: scoring dice entities,
 * scoring bare face values, and scoring followed by the basic computer player's choice. Each throw
 * is a number from 0 to 46655 whose base-6 digits are the faces. All three benchmarks report
 * throughput over the same number of throws, so their results can be compared directly.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "AllocationCounter.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "rules/DiceAIBasic.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"
#include "rules/ThrowScore.h"

namespace sixdice {
namespace {

// Six faces on six dice: 6 to the power of 6 ordered throws.
constexpr int ALL_THROWS = 46656;

// Six reusable dice entities. Throw changes their faces in place and returns the same vector each
// time, so the next call overwrites the previous throw.
class SixDice {
public:
    SixDice() : scene_(clock_) {
        for (int i = 0; i < 6; ++i) {
            Entity& die = scene_.CreateEntity("Die");
            faces_.push_back(&die.AddComponent<PlainDie>(i, 1));
            dice_.push_back(&die);
        }
    }
    const std::vector<Entity*>& Throw(int code) {
        for (PlainDie* face : faces_) {
            // The lowest base-6 digit goes to the first die. Code 8 gives 8 % 6 + 1 = 3, then 1 %
            // 6 + 1 = 2, and the other four dice show 1.
            face->dieValue = code % 6 + 1;
            code /= 6;
        }
        return dice_;
    }

private:
    // Declared before the scene, which is constructed from it.
    ManualClock clock_;
    Scene scene_;
    std::vector<Entity*> dice_;
    std::vector<PlainDie*> faces_;
};

void BM_ScoreAllSixDiceThrows(benchmark::State& state) {
    SixDice dice;
    for (auto _ : state) {
        long total = 0;
        for (int code = 0; code < ALL_THROWS; ++code) {
            total += ScoreSetResult(dice.Throw(code)).potentialScore;
        }
        // Using the total keeps the compiler from dropping the scoring as dead code.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * ALL_THROWS);
}
BENCHMARK(BM_ScoreAllSixDiceThrows)->Unit(benchmark::kMillisecond);

// The same throws by their face values alone: the table on face counts.
void BM_ThrowScoreAllSixDiceThrows(benchmark::State& state) {
    // Decoded in advance, with the same digit order as SixDice::Throw, so the loop times only the
    // scoring.
    std::vector<std::array<int, 6>> throws(ALL_THROWS);
    for (int code = 0; code < ALL_THROWS; ++code) {
        for (int i = 0, rest = code; i < 6; ++i, rest /= 6) {
            throws[static_cast<size_t>(code)][static_cast<size_t>(i)] = rest % 6 + 1;
        }
    }
    benchmark::DoNotOptimize(ThrowScore::OfFaces(throws[0]));  // the table is built once, up front
    // Taken after the vector and the score table exist, so their allocations are not charged to
    // the throws.
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        long total = 0;
        for (const std::array<int, 6>& faces : throws) {
            total += ThrowScore::OfFaces(faces).potentialScore;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * ALL_THROWS);
    state.counters["allocationsPerThrow"] = static_cast<double>(AllocationCount() - allocationsBefore) /
                                            static_cast<double>(state.iterations() * ALL_THROWS);
    // The rate is throws per second of CPU time; inverting it gives the time per throw.
    state.counters["nsPerThrow"] =
        benchmark::Counter(static_cast<double>(state.iterations() * ALL_THROWS),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThrowScoreAllSixDiceThrows)->Unit(benchmark::kMillisecond);

// Includes the cost of building each ScoreSetResult, so the choice alone is the difference from
// the scoring benchmark.
void BM_AiOnAllSixDiceThrows(benchmark::State& state) {
    SixDice dice;
    Random random(1);
    for (auto _ : state) {
        long selected = 0;
        for (int code = 0; code < ALL_THROWS; ++code) {
            const ScoreSetResult result(dice.Throw(code));
            if (result.potentialScore == 0) {
                continue;  // a bust never reaches the computer
            }
            selected +=
                static_cast<long>(DiceAIBasic::Act(0, 2000, result, 0, 0, random).diceToSelect.size());
        }
        benchmark::DoNotOptimize(selected);
    }
    // Busts are counted as items too, although they end before Act.
    state.SetItemsProcessed(state.iterations() * ALL_THROWS);
}
BENCHMARK(BM_AiOnAllSixDiceThrows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sixdice
