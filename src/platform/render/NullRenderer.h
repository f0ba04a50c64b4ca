#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"

namespace sixdice::render {

// Draws nothing and needs no display or GPU (--headless, tests). It still hands out and checks
// handles, and collects each frame's render list, so what would be drawn can be inspected.
class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(Vec2 screenSize = Vec2(540.0f, 960.0f), int shaderLevel = SHADER_LEVEL_GLES3)
        : screenSize_(screenSize), shaderLevel_(shaderLevel) {}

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

    Image ReadPixels() override { return {}; }
    Vec2 ScreenSize() const override { return screenSize_; }
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    int GraphicsShaderLevel() const override { return shaderLevel_; }
    // As a device's level falls once its first frames have been timed.
    void SetGraphicsShaderLevel(int level) { shaderLevel_ = level; }
    const FrameStats& LastFrameStats() const override { return stats_; }

    bool IsLiveMesh(MeshHandle mesh) const { return meshTriangles_.contains(mesh.id); }
    bool IsLiveTexture(TextureHandle texture) const { return textures_.contains(texture.id); }
    size_t LiveMeshCount() const { return meshTriangles_.size(); }
    // Refers to the one list that each RenderScene collects into again, so copy what must outlive
    // the next call.
    const RenderList& LastRenderList() const { return list_; }
    // Counts the frame since the last BeginFrame, without waiting for Present as LastFrameStats
    // does.
    size_t LastUiItemCount() const { return uiItems_; }
    TextureHandle FindImage(const std::string& imageId) const;
    struct UiModel {
        MeshHandle mesh;
        // The pointer leads into the table: setting the same name again changes what it shows.
        Material material;
    };
    // Null when no model has that name.
    const UiModel* FindUiModel(const std::string& modelId) const;

private:
    Vec2 screenSize_;
    int shaderLevel_;
    Ambient ambient_;
    std::uint32_t lastId_ = 0;
    // Triangle count by mesh id; having an entry here is what makes a mesh live.
    std::unordered_map<std::uint32_t, size_t> meshTriangles_;
    // Width and height in pixels by texture id.
    std::unordered_map<std::uint32_t, Vec2> textures_;
    std::map<std::string, TextureHandle, std::less<>> images_;
    std::map<std::string, UiModel, std::less<>> uiModels_;
    RenderList list_;
    size_t uiItems_ = 0;
    // The frame in progress, copied whole into stats_ by Present, so readers do not see
    // half-counted frames.
    FrameStats building_;
    FrameStats stats_;
};

}  // namespace sixdice::render
