#include <benchmark/benchmark.h>

#include <optional>

#include "table/BustPlankPhysics.h"
#include "table/DiceRoller.h"
#include "table/TableSimulation.h"

namespace sixdice {
namespace {

const TableData& Data() {
    static const TableData data = *TableData::Load();
    return data;
}

// One throw of six dice on the authored table, from the impulse to the roller's report.
void BM_SixDiceThrowToReport(benchmark::State& state) {
    TableSimulation simulation(Data(), 1);
    double simulated = 0.0;
    for (auto _ : state) {
        const std::optional<ThrowReport> report = simulation.Throw(0, 6);
        benchmark::DoNotOptimize(report);
        simulated += report ? report->settleSeconds : 0.0;
    }
    state.counters["simSecondsPerThrow"] =
        benchmark::Counter(simulated / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SixDiceThrowToReport)->Unit(benchmark::kMillisecond);

// One fixed physics step with both sides' dice and both bust planks in flight.
void BM_PhysicsStepTwelveDiceTwoPlanks(benchmark::State& state) {
    TableSimulation simulation(Data(), 2);
    auto throwAll = [&] {
        for (int side = 0; side < 2; ++side) {
            simulation.Roller(side).RollDice(simulation.Dice(side).dice);
            simulation.BustPlank(side).Throw();
        }
    };
    throwAll();
    int steps = 0;
    for (auto _ : state) {
        simulation.World().Step();
        // Keep the table busy: a throw lasts about 90 steps before the dice rest.
        if (++steps % 90 == 0) {
            state.PauseTiming();
            throwAll();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStepTwelveDiceTwoPlanks)->Unit(benchmark::kMicrosecond);

// One step once both sides' dice have come to rest, as the table is for most of a game.
void BM_PhysicsStepRestingTable(benchmark::State& state) {
    TableSimulation simulation(Data(), 3);
    for (int side = 0; side < 2; ++side) {
        if (!simulation.Throw(side, 6)) {
            state.SkipWithError("a throw was never reported");
            return;
        }
    }
    for (auto _ : state) {
        simulation.World().Step();
    }
}
BENCHMARK(BM_PhysicsStepRestingTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixdice
