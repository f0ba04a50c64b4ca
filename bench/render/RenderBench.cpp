#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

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

// One whole frame on the display's GL (llvmpipe under Xvfb): shadow map, scene, outlines, text, UI,
// multisample resolve and swap. Run with DISPLAY set, e.g. under xvfb-run.
void BM_GlesFrameOfDemoScene(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no DISPLAY: run under xvfb-run for the GLES frame");
        return;
    }
    WindowConfig config;
    config.hidden = true;
    auto window = Window::Create(config);
    std::unique_ptr<Renderer> renderer = window ? CreateGlesRenderer(*window) : nullptr;
    if (!renderer) {
        state.SkipWithError("no OpenGL ES 3.0 renderer on this display");
        return;
    }
    DemoScene demo(*renderer, renderer->ScreenSize());
    demo.RenderFrame();  // shaders and text are made on the first frame
    double sceneMs = 0.0;
    for (auto _ : state) {
        demo.RenderFrame();
        sceneMs += renderer->LastFrameStats().sceneMs;
    }
    state.counters["scene_ms"] = benchmark::Counter(sceneMs, benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = static_cast<double>(renderer->LastFrameStats().triangles);
}
BENCHMARK(BM_GlesFrameOfDemoScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace sixdice::render
