#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/Material.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {
class Scene;
}

namespace sixdice::ui2d {
struct DrawList;
}

namespace sixdice::render {

struct FrameStats {
    double renderMs = 0.0;  // BeginFrame to the end of Present, GPU work included on software GL
    double sceneMs = 0.0;   // RenderScene alone (shadow, opaque, outline and text passes)
    double uiMs = 0.0;      // DrawUi alone
    int drawCalls = 0;
    size_t triangles = 0;
    std::uint64_t frameIndex = 0;
};

struct Ambient {
    Vec4 sky{0.55f, 0.6f, 0.7f, 1.0f};      // sRGB light from above
    Vec4 ground{0.25f, 0.22f, 0.2f, 1.0f};  // sRGB light from below
    float intensity = 0.55f;
};

// The drawing service. One frame: BeginFrame, RenderScene, DrawUi, Present. The GLES variant draws in
// a window; the null variant draws nothing and still hands out handles, so headless runs and tests
// go through the same calls.
class Renderer {
public:
    // Shader level of a GLES 3.0 device in the scale the effects code compares against (20 = GLES 2).
    static constexpr int SHADER_LEVEL_GLES3 = 35;

    virtual ~Renderer() = default;

    virtual MeshHandle CreateMesh(const MeshData& mesh) = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;
    virtual TextureHandle CreateTexture(const Image& image) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    // Names a texture for the interface's image items; an existing name is rebound.
    virtual void RegisterImage(std::string_view imageId, TextureHandle texture) = 0;

    // Names a mesh in a look for the interface's model items; an existing name is rebound.
    virtual void SetUiModel(std::string_view modelId, MeshHandle mesh, const Material& material) = 0;

    virtual void SetAmbient(const Ambient& ambient) = 0;

    virtual void BeginFrame() = 0;
    // Draws the scene through its main camera (see Camera::Main); nothing when it has none.
    virtual void RenderScene(const Scene& scene) = 0;
    virtual void DrawUi(const ui2d::DrawList& drawList) = 0;
    virtual void Present() = 0;

    // The last presented frame, top row first; empty when nothing was drawn.
    virtual Image ReadPixels() = 0;
    // Logs and returns false when there is no frame or the file cannot be written.
    bool SavePng(const std::string& path);

    virtual Vec2 ScreenSize() const = 0;
    virtual int GraphicsShaderLevel() const = 0;
    virtual const FrameStats& LastFrameStats() const = 0;

    // Counts the changes a frame's draw list does not show: an image or model name rebound, a texture or
    // mesh gone, the ambient light. Two frames with equal lists and versions look the same.
    std::uint64_t ContentVersion() const { return contentVersion_; }

protected:
    void NoteContentChanged() { ++contentVersion_; }

private:
    std::uint64_t contentVersion_ = 0;
};

}  // namespace sixdice::render
