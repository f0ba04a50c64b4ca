/*
 * Plays a complete HeadlessGame in each iteration and adds up its simulated time and traffic.
 * Building the device, its first frame and its teardown all fall inside the timed loop, so they
 * are part of the cost per game. Totals gathered over the games become averages and a rate once
 * the loop ends.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/scene/GameScene.h"
#include "match/GameCreator.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkConnection.h"
#include "platform/netfw/NetworkServer.h"

namespace sixdice {
namespace {

// One whole quick game, headless, the person's side played by a bot: CPU per game, simulated
// seconds per CPU second, and the bytes both ends hand to the in-process loopback link.
void BM_WholeQuickGame(benchmark::State& state) {
    // Keeps lower log levels quiet, so that writing them does not add to the game's time.
    Log::SetMinimumLevel(LogLevel::Error);
    // The random suffix keeps runs at the same time from sharing a data folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("sixdice-bench-" + std::to_string(std::random_device{}()));
    std::uint64_t seed = 1;
    double simSeconds = 0.0;
    double loopbackBytes = 0.0;
    for (auto _ : state) {
        SceneOptions options;
        options.dataFolder = folder;
        // Each game gets the next seed, so the 20 iterations play seeds 1 to 20.
        HeadlessGame device(seed++, options);
        device.AddBot(PlayerType::Player);
        device.Frame();
        device.Content().gameCreator->StartQuickGame();
        const HeadlessGameResult result = device.RunUntilGameEnds(3600.0);
        if (!result.finished) {
            state.SkipWithError("a game did not finish");
            // SkipWithError does not leave the loop by itself. Breaking out still reaches the
            // folder's removal below.
            break;
        }
        simSeconds += result.seconds;
        NetworkManager& manager = *device.Content().networkManager;
        // Read before the iteration ends, as the device and its connections are destroyed with it.
        loopbackBytes += static_cast<double>(manager.Server()->LocalConnection()->BytesSent() +
                                             manager.Client()->Connection()->BytesSent());
    }
    const double games = static_cast<double>(state.iterations());
    state.counters["simSecondsPerGame"] = simSeconds / games;
    state.counters["loopbackBytesPerGame"] = loopbackBytes / games;
    // A rate divides by the measured CPU time: 600 simulated seconds in 3 CPU seconds give 200.
    state.counters["simSecondsPerCpuSecond"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WholeQuickGame)->Unit(benchmark::kMillisecond)->Iterations(20)->MeasureProcessCPUTime();

}  // namespace
}  // namespace sixdice
