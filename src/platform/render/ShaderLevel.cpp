/*
 * Rates a graphics context by its version and renderer strings, then lets measured frame times
 * lower that rating but never raise it. Software renderers are caught by name before the version
 * is read, because their version alone would rate them too high.
 */
#include "platform/render/ShaderLevel.h"

#include <algorithm>
#include <cctype>

namespace sixdice::render {

namespace {
// The first "major.minor" in the text; 0.0 when there is none.
void ReadVersion(std::string_view text, int& major, int& minor) {
    major = 0;
    minor = 0;
    // Comparing i + 2 with the size, not i with size - 2, keeps texts under two characters from
    // wrapping around.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) && text[i + 1] == '.' &&
            std::isdigit(static_cast<unsigned char>(text[i + 2]))) {
            major = text[i] - '0';
            minor = text[i + 2] - '0';
            return;
        }
    }
}
}  // namespace

bool ShaderLevel::IsSoftwareRenderer(std::string_view rendererName) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
        if (rendererName.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

int ShaderLevel::FromContext(std::string_view glVersion, std::string_view rendererName) {
    if (IsSoftwareRenderer(rendererName)) {
        return GLES2;
    }
    int major = 0;
    int minor = 0;
    ReadVersion(glVersion, major, minor);
    const bool es = glVersion.find("OpenGL ES") != std::string_view::npos;
    // Text without a version leaves 0.0 and so ends at GLES2; desktop 3.3 gives GLES3.
    if (!es) {
        // Desktop GL: 4.3 has everything GLES 3.2 has.
        if (major > 4 || (major == 4 && minor >= 3)) {
            return 50;
        }
        return major >= 3 ? GLES3 : GLES2;
    }
    if (major < 3) {
        return GLES2;
    }
    if (major == 3 && minor == 0) {
        return GLES3;
    }
    return major == 3 && minor == 1 ? 45 : 50;
}

int ShaderLevel::AfterFrames(int level, std::vector<double> frameMs) {
    // An empty list has no median to dereference.
    if (frameMs.empty()) {
        return level;
    }
    const auto middle = frameMs.begin() + static_cast<std::ptrdiff_t>(frameMs.size() / 2);
    // Partly reorders the by-value copy; with 30 times, middle is index 15, the upper of the two
    // central values.
    std::nth_element(frameMs.begin(), middle, frameMs.end());
    return *middle > WEAK_FRAME_MS ? std::min(level, GLES2) : level;
}

}  // namespace sixdice::render
