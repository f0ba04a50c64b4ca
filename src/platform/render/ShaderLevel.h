#pragma once

#include <string_view>
#include <vector>

namespace sixdice::render {

// The device's graphics shader level on the scale the effects compare against: 20 a GLES 2 class
// device, 35 GLES 3.0, 45 GLES 3.1, 50 GLES 3.2 or desktop GL 4.3 and up.
class ShaderLevel {
public:
    static constexpr int GLES2 = 20;
    static constexpr int GLES3 = 35;
    // Frames that take longer than this to draw mark the device weak whatever it claims.
    static constexpr double WEAK_FRAME_MS = 50.0;
    static constexpr size_t FRAMES_MEASURED = 30;

    // From GL_VERSION and GL_RENDERER. A software rasteriser draws every pixel on the CPU: weak.
    static int FromContext(std::string_view glVersion, std::string_view rendererName);
    // The level after the first frames were drawn in `frameMs`: GLES2 when their median is slow.
    static int AfterFrames(int level, std::vector<double> frameMs);
    static bool IsSoftwareRenderer(std::string_view rendererName);
};

}  // namespace sixdice::render
