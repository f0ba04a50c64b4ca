#pragma once

#include <string>

#include "platform/render/RenderTypes.h"

namespace sixdice::render {

// Reads a PNG back as 8-bit RGBA, for checking what the renderer wrote; empty when it fails.
Image ReadPngForTest(const std::string& path);

}  // namespace sixdice::render
