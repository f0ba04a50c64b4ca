#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/render/DieMesh.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SetPieces.h"
#include "platform/render/Window.h"
#include "platform/render/demo/DemoScene.h"

namespace sixdice::render {
namespace {

// Argument 0: the far-detail die drawn where dice are small on screen.
void BM_BuildDieMesh(benchmark::State& state) {
    DieMeshOptions options;
    options.ringSegments = static_cast<int>(state.range(0));
    if (state.range(0) == 0) {
        options = DieMeshOptions{}.FarDetail();
    }
    size_t triangles = 0;
    for (auto _ : state) {
        const MeshData mesh = BuildDieMesh(StandardDieFaceLayout(), options);
        triangles = mesh.TriangleCount();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BuildDieMesh)->Arg(0)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

// Everything the game makes at start-up: die, proxy and furniture meshes.
void BM_BuildSetPieceMeshes(benchmark::State& state) {
    for (auto _ : state) {
        NullRenderer renderer;
        benchmark::DoNotOptimize(BuildSetPieceMeshes(renderer, StandardDieFaceLayout()));
    }
}
BENCHMARK(BM_BuildSetPieceMeshes)->Unit(benchmark::kMicrosecond);

// The scene walk and render-list collection alone, as a headless run pays it.
void BM_NullFrameOfDemoScene(benchmark::State& state) {
    NullRenderer renderer;
    DemoScene demo(renderer, renderer.ScreenSize());
    for (auto _ : state) {
        demo.RenderFrame();
    }
}
BENCHMARK(BM_NullFrameOfDemoScene)->Unit(benchmark::kMicrosecond);

double ProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// One whole frame on the display's GL (llvmpipe under Xvfb): shadow map, scene, outlines, text, UI,
// resolve and swap, at the window size given by the arguments; the dice move every frame as thrown dice
// do (so the shadow map is redrawn), or with a third argument of 0 stand still. Run with DISPLAY set, e.g.
// under xvfb-run with a 1080x1920 screen. cpu_ms counts every thread of the process (llvmpipe shades on its
// own threads; LP_NUM_THREADS sets how many), so it is what a two-core machine pays for the frame.
void BM_GlesFrameOfDemoScene(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no DISPLAY: run under xvfb-run for the GLES frame");
        return;
    }
    WindowConfig config;
    config.hidden = true;
    config.width = static_cast<int>(state.range(0));
    config.height = static_cast<int>(state.range(1));
    auto window = Window::Create(config);
    std::unique_ptr<Renderer> renderer = window ? CreateGlesRenderer(*window) : nullptr;
    if (!renderer) {
        state.SkipWithError("no OpenGL ES 3.0 renderer on this display");
        return;
    }
    DemoScene demo(*renderer, renderer->ScreenSize());
    demo.RenderFrame();  // shaders and text are made on the first frame
    const bool flying = state.range(2) != 0;
    std::vector<Vec3> rest;
    for (const Entity* die : demo.Dice()) {
        rest.push_back(die->Position());
    }
    double sceneMs = 0.0;
    int frame = 0;
    const double cpuStart = ProcessCpuMilliseconds();
    for (auto _ : state) {
        if (flying) {
            ++frame;
            for (size_t i = 0; i < rest.size(); ++i) {
                const float phase = 0.1f * static_cast<float>(frame) + static_cast<float>(i);
                demo.Dice()[i]->SetPositionAndRotation(
                    rest[i] + Vec3(std::sin(phase), 0.5f + 0.5f * std::sin(2.0f * phase), std::cos(phase)),
                    glm::angleAxis(phase, glm::normalize(Vec3(1.0f, 2.0f, 0.5f))));
            }
        }
        demo.RenderFrame();
        sceneMs += renderer->LastFrameStats().sceneMs;
    }
    const double cpuMs = ProcessCpuMilliseconds() - cpuStart;
    state.counters["scene_ms"] = benchmark::Counter(sceneMs, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = static_cast<double>(renderer->LastFrameStats().triangles);
}
BENCHMARK(BM_GlesFrameOfDemoScene)
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Args({540, 960, 0})
    ->ArgNames({"width", "height", "flying"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace sixdice::render
