/*
 * Checks the two steps that choose a shader level: FromContext derives it from the context's
 * version and renderer strings, and AfterFrames then lowers or keeps it from the times of the
 * first frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/ShaderLevel.h"

namespace sixdice::render {
namespace {

TEST(ShaderLevelTest, TheContextsVersionAndRendererSetTheLevel) {
    struct Case {
        const char* version;
        const char* renderer;
        int level;
    };
    // ES 3.1 gives 45 and ES 3.2 gives 50, while desktop 4.6 counts as 50 and desktop 3.3 as
    // GLES3. Empty strings fall to the lowest level listed here.
    const Case cases[] = {
        {"OpenGL ES 2.0 build 1.4@2786", "PowerVR SGX 540", ShaderLevel::GLES2},
        {"OpenGL ES 3.0 V@84.0", "Adreno (TM) 306", ShaderLevel::GLES3},
        {"OpenGL ES 3.1 v1.r7p0", "Mali-T720", 45},
        {"OpenGL ES 3.2 NVIDIA 535.54", "NVIDIA GeForce GTX 1060/PCIe/SSE2", 50},
        {"4.6 (Core Profile) Mesa 22.3.6", "AMD Radeon RX 580", 50},
        {"3.3 (Core Profile) Mesa 20.0", "Intel HD Graphics 3000", ShaderLevel::GLES3},
        // Whatever a software rasteriser claims, every pixel is the CPU's work.
        {"OpenGL ES 3.2 Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", ShaderLevel::GLES2},
        {"OpenGL ES 3.0 SwiftShader 4.1.0.7", "Google SwiftShader", ShaderLevel::GLES2},
        {"", "", ShaderLevel::GLES2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShaderLevel::FromContext(c.version, c.renderer), c.level)
            << c.version << " / " << c.renderer;
    }
}

TEST(ShaderLevelTest, SlowFirstFramesMakeADeviceWeakAndOneSlowFrameDoesNot) {
    const std::vector<double> quick(ShaderLevel::FRAMES_MEASURED, 12.0);
    const std::vector<double> slow(ShaderLevel::FRAMES_MEASURED, 120.0);
    std::vector<double> oneHitch = quick;
    // A single long frame must not drag the level down; the index needs FRAMES_MEASURED to be at
    // least 4.
    oneHitch[3] = 400.0;
    EXPECT_EQ(ShaderLevel::AfterFrames(50, quick), 50);
    EXPECT_EQ(ShaderLevel::AfterFrames(50, oneHitch), 50);
    EXPECT_EQ(ShaderLevel::AfterFrames(50, slow), ShaderLevel::GLES2);
    // With no frames measured the level stays as it was.
    EXPECT_EQ(ShaderLevel::AfterFrames(50, {}), 50);
}

}  // namespace
}  // namespace sixdice::render
