/*
 * Saves the last presented frame by passing ReadPixels' image to WritePng and returning its
 * result.
 */
#include "platform/render/Renderer.h"

#include "platform/render/PngWriter.h"

namespace sixdice::render {

bool Renderer::SavePng(const std::string& path) {
    return WritePng(ReadPixels(), path);
}

}  // namespace sixdice::render
