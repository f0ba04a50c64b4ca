#pragma once

#include <string>

#include "platform/render/RenderTypes.h"

namespace sixdice::render {

// Writes 8-bit RGBA; returns false and logs the reason when the image is empty or the file fails.
bool WritePng(const Image& image, const std::string& path);

}  // namespace sixdice::render
