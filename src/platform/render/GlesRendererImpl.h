#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/GlProgram.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextRasterizer.h"

namespace sixdice::ui2d {
struct DrawItem;
}

namespace sixdice::render {

// Private to the render library: the GL types stay out of game code's headers.
// OpenGL ES 3.0 renderer: lit procedural materials, one directional light with a PCF shadow map,
// screen-space outlines, world text, and the interface's draw list on top. Each frame is drawn into
// an offscreen buffer, so the last frame can still be read after it has been presented.
class GlesRenderer final : public Renderer {
public:
    // Null, with the reason logged, when the shaders or buffers cannot be made on this device.
    static std::unique_ptr<GlesRenderer> Create(Window& window, RendererConfig config = {});
    ~GlesRenderer() override;

    MeshHandle CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshHandle mesh) override;
    TextureHandle CreateTexture(const Image& image) override;
    void DestroyTexture(TextureHandle texture) override;
    void RegisterImage(std::string_view imageId, TextureHandle texture) override;
    void SetUiModel(std::string_view modelId, MeshHandle mesh, const Material& material) override;
    void SetAmbient(const Ambient& ambient) override {
        ambient_ = ambient;
        NoteContentChanged();
    }

    void BeginFrame() override;
    void RenderScene(const Scene& scene) override;
    void DrawUi(const ui2d::DrawList& drawList) override;
    void Present() override;

    Image ReadPixels() override;
    Vec2 ScreenSize() const override;
    int GraphicsShaderLevel() const override { return SHADER_LEVEL_GLES3; }
    const FrameStats& LastFrameStats() const override { return stats_; }

private:
    struct GlMesh {
        GLuint vao = 0;
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
        Vec3 boundsHalf{1.0f};  // half the extent of the vertices about the mesh's origin
    };
    struct GlTexture {
        GLuint id = 0;
        int width = 0;
        int height = 0;
    };
    struct CachedText {
        GlTexture texture;
        std::uint64_t lastUsedFrame = 0;
    };

    GlesRenderer(Window& window, RendererConfig config);
    bool Initialise();
    bool EnsureFramebuffers();
    void ReleaseFramebuffers();
    void DrawMesh(const GlMesh& mesh);
    Mat4 LightViewProjection(const Camera& camera, const Vec3& lightDirection) const;
    void ShadowPass(const Mat4& lightViewProj);
    void SurfacePass(const Camera& camera, const Mat4& viewProj, const Mat4& lightViewProj, bool transparent);
    void DrawSurface(const DrawCommand& draw, const GlMesh& mesh, int shadowMode);
    void OutlinePass(const Mat4& viewProj);
    void WorldTextPass(const Mat4& viewProj);
    void VignettePass();
    // A model item of the interface, drawn into its rectangle; leaves the interface's state as it was.
    void DrawUiModel(const ui2d::DrawItem& item, float pixelScale);
    void SetMaterial(const Material& material, const GlMesh& mesh);
    const CachedText* Text(const std::string& text, int pixelSize, bool bold);
    void EvictUnusedText();
    GlTexture Upload(const Image& image, bool repeat);

    Window& window_;
    RendererConfig config_;
    TextRasterizer text_;
    GlProgram litProgram_;
    GlProgram shadowProgram_;
    GlProgram outlineProgram_;
    GlProgram uiProgram_;
    GLuint quadVao_ = 0;
    GLuint quadBuffer_ = 0;
    GLuint whiteTexture_ = 0;

    GLuint shadowFramebuffer_ = 0;
    GLuint shadowTexture_ = 0;

    int samples_ = 0;
    bool economy_ = false;  // a CPU rasteriser: see RendererConfig::economyInSoftware
    int framebufferWidth_ = 0;
    int framebufferHeight_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColor_ = 0;
    GLuint msaaDepth_ = 0;
    GLuint frameFramebuffer_ = 0;  // resolved frame, kept for ReadPixels
    GLuint frameColor_ = 0;
    GLuint frameDepth_ = 0;
    bool frameDrawn_ = false;

    Ambient ambient_;
    std::uint32_t lastId_ = 0;
    std::unordered_map<std::uint32_t, GlMesh> meshes_;
    std::unordered_map<std::uint32_t, GlTexture> textures_;
    std::map<std::string, TextureHandle, std::less<>> images_;
    struct UiModel {
        MeshHandle mesh;
        Material material;
    };
    std::map<std::string, UiModel, std::less<>> uiModels_;
    std::map<std::string, bool, std::less<>> reportedMissingImages_;
    std::unordered_map<std::string, CachedText> textCache_;
    RenderList list_;

    FrameStats building_;
    FrameStats stats_;
    std::chrono::steady_clock::time_point frameStart_;
};

}  // namespace sixdice::render
