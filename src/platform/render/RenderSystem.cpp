#include "platform/render/RenderSystem.h"

#include "platform/render/Renderer.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {

RenderSystem::RenderSystem(Scene& scene, Renderer& renderer, const ui2d::DrawList* ui)
    : scene_(scene),
      renderer_(renderer),
      ui_(ui),
      system_(scene.AddSystem(FramePhase::Render, [this] { Draw(); })) {}

RenderSystem::~RenderSystem() {
    scene_.RemoveSystem(system_);
}

void RenderSystem::Draw() {
    renderer_.BeginFrame();
    renderer_.RenderScene(scene_);
    if (ui_ != nullptr) {
        renderer_.DrawUi(*ui_);
    }
    renderer_.Present();
}

}  // namespace sixdice::render
