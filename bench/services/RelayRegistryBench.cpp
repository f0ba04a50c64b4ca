// A relay listing among many matches: what the game asks every 2 s while it waits for its match (one name)
// and a first page of everything, with 10,000 and 50,000 matches held.
#include "relay/RelayRegistry.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

using namespace sixdice::services;

// The benchmark library may call a benchmark function several times while it looks for an
// iteration count. Each size is therefore filled once, outside the timed loop, and shared by both
// benchmarks for the life of the process.
RelayRegistry& Filled(std::size_t matches) {
    static std::map<std::size_t, std::unique_ptr<RelayRegistry>> registries;
    auto& registry = registries[matches];
    if (registry == nullptr) {
        RelayLimits limits;
        // The limits are raised to the number of matches, so that neither the caps nor the
        // creation burst stands in the way of the filling.
        limits.maxMatches = matches;
        limits.matchesPerAddress = matches;
        limits.createBurst = static_cast<double>(matches);
        registry = std::make_unique<RelayRegistry>(60000, limits);
        for (std::size_t i = 0; i < matches; ++i) {
            RelayMatchRequest request;
            // 250 creators in turn: 40 matches each at 10,000 and 200 each at 50,000.
            request.creator = "10.0.0." + std::to_string(i % 250);
            request.name = "match " + std::to_string(i);
            request.domain = 1;
            registry->Create(request, 0);
        }
    }
    return *registry;
}

void BM_ListOneName(benchmark::State& state) {
    RelayRegistry& registry = Filled(static_cast<std::size_t>(state.range(0)));
    RelayListQuery query;
    query.domain = 1;
    std::size_t i = 0;
    for (auto _ : state) {
        // Goes through the names in turn and wraps around, so the time is not that of one lucky
        // position.
        query.nameFilter = "match " + std::to_string(i++ % static_cast<std::size_t>(state.range(0)));
        benchmark::DoNotOptimize(registry.List(query));
    }
}

void BM_ListFirstPage(benchmark::State& state) {
    RelayRegistry& registry = Filled(static_cast<std::size_t>(state.range(0)));
    RelayListQuery query;
    query.domain = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.List(query));
    }
}

BENCHMARK(BM_ListOneName)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFirstPage)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
