// Opens a window on a table mid-game and, with --screenshot, saves a frame and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/demo/DemoScene.h"

using namespace sixdice;
using namespace sixdice::render;

// Exits with 0 on success, 1 when the window, the renderer or the saved picture fails, and 2 on a
// bad command line. A negative frame count means drawing until the window is closed.
int main(int argc, char** argv) {
    std::string screenshot;
    int frames = -1;
    bool menu = false;
    int closeup = -1;
    WindowConfig config;
    RendererConfig rendererConfig;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option counts only if its value follows; otherwise it falls through to the usage
        // text. The ++i skips the value so that it is not read as an option.
        if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (arg == "--size" && i + 2 < argc) {
            config.width = std::atoi(argv[++i]);
            config.height = std::atoi(argv[++i]);
        } else if (arg == "--msaa" && i + 1 < argc) {
            rendererConfig.msaaSamples = std::atoi(argv[++i]);
        } else if (arg == "--shadow-map" && i + 1 < argc) {
            rendererConfig.shadowMapSize = std::atoi(argv[++i]);
        } else if (arg == "--menu") {
            menu = true;
        } else if (arg == "--closeup" && i + 1 < argc) {
            closeup = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: sixdice-render-demo [--screenshot PATH] [--frames N] [--size W H] [--msaa "
                         "N] [--shadow-map N] [--menu] "
                         "[--closeup DIE]\n");
            return 2;
        }
    }
    // Without a limit a screenshot run would wait for the window to be closed before saving. A
    // count of 0 or more from --frames is kept.
    if (frames < 0 && !screenshot.empty()) {
        frames = 3;
    }
    config.title = "Six Dice - render demo";
    auto window = Window::Create(config);
    if (!window) {
        return 1;
    }
    // Declared after the window and before the scene, so destruction runs scene, renderer, window,
    // and the GL context outlives its users.
    auto renderer = CreateGlesRenderer(*window, rendererConfig);
    if (!renderer) {
        return 1;
    }
    DemoScene demo(*renderer, renderer->ScreenSize());
    demo.LookAtMenu(menu);
    // Comes after LookAtMenu because Focus reuses its rotation. The scene has 11 dice, so 0 to 10
    // are accepted and other numbers leave the view alone.
    if (closeup >= 0 && static_cast<size_t>(closeup) < demo.Dice().size()) {
        demo.Focus(demo.Dice()[static_cast<size_t>(closeup)]->Position(), 4.0f);
    }
    double total = 0.0;
    int drawn = 0;
    // Events are polled before the count is checked, so a close request ends the loop before
    // another frame is drawn.
    while (window->PollEvents() && (frames < 0 || drawn < frames)) {
        demo.RenderFrame();
        total += renderer->LastFrameStats().renderMs;
        ++drawn;
    }
    const FrameStats& stats = renderer->LastFrameStats();
    std::printf(
        "frames %d, last %.2f ms (scene %.2f ms, ui %.2f ms), mean %.2f ms, %d draw calls, %zu triangles\n",
        drawn, stats.renderMs, stats.sceneMs, stats.uiMs, drawn > 0 ? total / drawn : 0.0, stats.drawCalls,
        stats.triangles);
    if (!screenshot.empty()) {
        if (!renderer->SavePng(screenshot)) {
            return 1;
        }
        std::printf("saved %s\n", screenshot.c_str());
    }
    return 0;
}
