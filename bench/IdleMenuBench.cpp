#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/game/GameWorld.h"
#include "platform/core/Clock.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"

namespace sixdice {
namespace {

// One frame of the main menu that nobody touches, as the window's game loop runs it (frames that look
// like the last are skipped): the CPU the game's own code spends per idle tick, and how many of the
// ticks still reached the renderer.
void BM_IdleMainMenuTick(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("sixdice-idle-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    DataFolder::SetOverride(folder);
    {
        ManualClock clock(1.0 / 60.0);
        render::NullRenderer renderer;
        std::unique_ptr<game::GameWorld> world =
            game::GameWorld::Create(clock, renderer, renderer.ScreenSize(), 1);
        if (!world) {
            state.SkipWithError("the game world did not start");
            return;
        }
        world->Drawing().SkipUnchangedFrames(10.0);
        for (int i = 0; i < 120; ++i) {
            world->Tick();
        }
        const std::uint64_t drawnBefore = world->Drawing().FramesDrawn();
        for (auto _ : state) {
            world->Tick();
        }
        state.counters["drawnPerTick"] = static_cast<double>(world->Drawing().FramesDrawn() - drawnBefore) /
                                         static_cast<double>(state.iterations());
    }
    DataFolder::ClearOverride();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IdleMainMenuTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixdice
