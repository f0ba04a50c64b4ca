#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/scene/GameScene.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

// A whole quick game against the computer with real physics on the manual clock, a bot tapping for
// the person: how long a headless game takes to simulate.
void BM_HeadlessQuickGame(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sixdice-match-bench";
    std::filesystem::create_directories(folder);
    std::uint64_t seed = 1;
    double simulated = 0.0;
    int throws = 0;
    for (auto _ : state) {
        SceneOptions options;
        options.dataFolder = folder;
        HeadlessGame game(seed++, options);
        game.AddBot(PlayerType::Player);
        game.Content().gameCreator->StartQuickGame();
        const HeadlessGameResult result = game.RunUntilGameEnds(3600.0);
        simulated += result.seconds;
        throws += result.counters.throws;
        benchmark::DoNotOptimize(result.finished);
    }
    state.counters["simSecondsPerGame"] =
        benchmark::Counter(simulated / static_cast<double>(state.iterations()));
    state.counters["throwsPerGame"] =
        benchmark::Counter(static_cast<double>(throws) / static_cast<double>(state.iterations()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessQuickGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sixdice
