#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/render/Renderer.h"
#include "platform/render/TextRasterizer.h"

namespace sixdice::render {

class Window;

struct RendererConfig {
    FontConfig fonts;
    bool uiTextBold = true;
    int shadowMapSize = 1024;  // modest, so software GL keeps up
    int msaaSamples = 4;       // clamped to what the device offers; 0 or 1 is off
    // On a CPU rasteriser (llvmpipe, SwiftShader), where every sample and shadow tap is paid in full:
    // no multisampling, and soft shadows drawn as the filtered hard ones.
    bool economyInSoftware = true;
    float vignette = 0.38f;  // darkening of the 3D view's corners; 0 is none
    // Where linked shader programs are kept between starts; empty: compiled on every start.
    std::filesystem::path programCacheFolder;
};

// The OpenGL ES 3.0 renderer drawing into the window's context. Null, with the reason logged, when
// the device cannot run its shaders or buffers.
std::unique_ptr<Renderer> CreateGlesRenderer(Window& window, RendererConfig config = {});

}  // namespace sixdice::render
