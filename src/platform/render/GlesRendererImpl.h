#pragma once

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/render/GlProgram.h"
#include "platform/render/GlProgramCache.h"
#include "platform/render/GlShaders.h"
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
    // From the context's version and renderer, lowered once the first frames turned out slow.
    int GraphicsShaderLevel() const override { return shaderLevel_; }
    const FrameStats& LastFrameStats() const override { return stats_; }

private:
    int shaderLevel_ = SHADER_LEVEL_GLES3;
    std::vector<double> firstFramesMs_;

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
    // What every lit draw of a pass shares; set on each lit program the first time the pass uses it.
    struct LitPassUniforms {
        Mat4 viewProj{1.0f};
        Mat4 lightViewProj{1.0f};
        Vec3 toViewer{0.0f, 0.0f, 1.0f};
        Vec3 ambientSky{0.0f};
        Vec3 ambientGround{0.0f};
        Vec3 toLight{0.0f, 1.0f, 0.0f};
        Vec3 lightColor{0.0f};
        float shadowStrength = 1.0f;
        Vec2 shadowTexel{0.0f};
        float shadowNormalOffset = 0.0f;
    };
    struct UiPassUniforms {
        Vec2 screen{1.0f};
        bool useTransform = false;
        float pixelScale = 1.0f;
    };
    // One compiled variant of a shader, made when first drawn.
    struct VariantProgram {
        GlProgram program;
        bool built = false;
        std::uint64_t pass = 0;  // the last pass whose uniforms it holds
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
    // Builds the slot's program on first use; false (logged) when it does not build.
    bool EnsureVariant(std::unique_ptr<VariantProgram>& slot, const std::string& name,
                       const char* vertexSource, const std::string& fragmentSource);
    void BeginLitPass(const LitPassUniforms& uniforms);
    // The lit program for this variant, made on first use and holding the pass's uniforms; the plain
    // variant when this one does not build.
    GlProgram& UseLit(const shaders::LitVariant& variant);
    bool IsTextured(const Material& material) const;
    void BeginUiPass(const UiPassUniforms& uniforms);
    GlProgram& UseUi(const shaders::UiVariant& variant);
    void SetMaterial(GlProgram& program, const Material& material, const GlMesh& mesh);
    const CachedText* Text(const std::string& text, int pixelSize, bool bold);
    void EvictUnusedText();
    GlTexture Upload(const Image& image, bool repeat);

    Window& window_;
    RendererConfig config_;
    TextRasterizer text_;
    std::array<std::unique_ptr<VariantProgram>, shaders::LitVariant::COUNT> litPrograms_;
    LitPassUniforms litPass_;
    std::uint64_t litPassIndex_ = 0;
    // Programs linked on an earlier start, for the driver in use; none without a folder or binaries.
    std::optional<GlProgramCache> programCache_;
    const GlProgramCache* ProgramCache() const { return programCache_ ? &*programCache_ : nullptr; }
    GlProgram shadowProgram_;
    GlProgram outlineProgram_;
    std::array<std::unique_ptr<VariantProgram>, shaders::UiVariant::COUNT> uiPrograms_;
    UiPassUniforms uiPass_;
    std::uint64_t uiPassIndex_ = 0;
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
    struct SurfaceDraw {
        const DrawCommand* draw = nullptr;
        const GlMesh* mesh = nullptr;
        float reach = 0.0f;  // world half-diagonal of the mesh's box
    };
    std::vector<SurfaceDraw> surfaceOrder_;
    struct ShadowCaster {
        const GlMesh* mesh = nullptr;
        std::uint32_t meshId = 0;
        Mat4 model{1.0f};
        bool operator==(const ShadowCaster& other) const {
            return meshId == other.meshId && model == other.model;
        }
    };
    std::vector<ShadowCaster> shadowCasters_;
    std::vector<ShadowCaster> drawnShadowCasters_;  // what the shadow map holds
    Mat4 drawnLightViewProj_{1.0f};
    bool shadowMapDrawn_ = false;

    FrameStats building_;
    FrameStats stats_;
    std::chrono::steady_clock::time_point frameStart_;
};

}  // namespace sixdice::render
