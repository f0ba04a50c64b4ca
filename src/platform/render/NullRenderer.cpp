/*
 * Stands in for a drawing renderer by keeping books instead of pixels. Creating a mesh or texture
 * checks the data and records it under a fresh id, and RenderScene counts the draws whose mesh is
 * still recorded. A frame runs BeginFrame, RenderScene, DrawUi, Present; its statistics become
 * visible only at Present.
 */
#include "platform/render/NullRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {

MeshHandle NullRenderer::CreateMesh(const MeshData& mesh) {
    if (const char* problem = mesh.Problem()) {
        Log::Error(std::string("Renderer: cannot create a mesh: ") + problem);
        return {};
    }
    // Meshes and textures draw from the same counter, so a live mesh and a live texture do not
    // share an id. It is raised before use, so the first id is 1, and destroying a resource does
    // not give its id back.
    const MeshHandle handle{++lastId_};
    meshTriangles_[handle.id] = mesh.TriangleCount();
    return handle;
}

void NullRenderer::DestroyMesh(MeshHandle mesh) {
    meshTriangles_.erase(mesh.id);
    NoteContentChanged();
}

TextureHandle NullRenderer::CreateTexture(const Image& image) {
    if (!image.IsWhole()) {
        Log::Error("Renderer: a texture needs a whole RGBA image");
        return {};
    }
    const TextureHandle handle{++lastId_};
    textures_[handle.id] = Vec2(static_cast<float>(image.width), static_cast<float>(image.height));
    return handle;
}

void NullRenderer::DestroyTexture(TextureHandle texture) {
    textures_.erase(texture.id);
    NoteContentChanged();
}

void NullRenderer::RegisterImage(std::string_view imageId, TextureHandle texture) {
    images_[std::string(imageId)] = texture;
    NoteContentChanged();
}

TextureHandle NullRenderer::FindImage(const std::string& imageId) const {
    const auto found = images_.find(imageId);
    return found != images_.end() ? found->second : TextureHandle{};
}

void NullRenderer::BeginFrame() {
    building_ = FrameStats{};
    // Numbering continues from the last presented frame: after frame 7 this is 8, and it is 8
    // again if BeginFrame is repeated without Present.
    building_.frameIndex = stats_.frameIndex + 1;
    uiItems_ = 0;
}

void NullRenderer::RenderScene(const Scene& scene) {
    list_.Collect(scene);
    if (list_.camera == nullptr) {
        return;
    }
    // The camera learns the size here even though nothing is drawn, so code that reads it from the
    // camera sees this renderer's size.
    list_.camera->screenSize = screenSize_;
    for (const DrawCommand& draw : list_.draws) {
        const auto found = meshTriangles_.find(draw.mesh.id);
        // A draw whose mesh has been destroyed stays in the list but adds nothing to the counts.
        if (found != meshTriangles_.end()) {
            ++building_.drawCalls;
            building_.triangles += found->second;
        }
    }
}

void NullRenderer::SetUiModel(std::string_view modelId, MeshHandle mesh, const Material& material) {
    uiModels_[std::string(modelId)] = UiModel{mesh, material};
    NoteContentChanged();
}

const NullRenderer::UiModel* NullRenderer::FindUiModel(const std::string& modelId) const {
    const auto found = uiModels_.find(modelId);
    return found != uiModels_.end() ? &found->second : nullptr;
}

void NullRenderer::DrawUi(const ui2d::DrawList& drawList) {
    // Adds up over the frame: lists of 3 and 5 items give 8.
    uiItems_ += drawList.items.size();
}

void NullRenderer::Present() {
    stats_ = building_;
}

}  // namespace sixdice::render
