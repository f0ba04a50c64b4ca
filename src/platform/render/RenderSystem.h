#pragma once

#include "platform/core/Scene.h"

namespace sixdice::ui2d {
struct DrawList;
}

namespace sixdice::render {

class Renderer;

// Draws a scene in the Render phase of each of its frames: the 3D world through its main camera, then
// the interface's draw list (when one is given) on top, then presents. Unregisters itself when gone.
class RenderSystem {
public:
    RenderSystem(Scene& scene, Renderer& renderer, const ui2d::DrawList* ui = nullptr);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The draw list is read every frame, so the interface can rebuild it in place.
    void SetUi(const ui2d::DrawList* ui) { ui_ = ui; }

private:
    void Draw();

    Scene& scene_;
    Renderer& renderer_;
    const ui2d::DrawList* ui_;
    Scene::SystemId system_;
};

}  // namespace sixdice::render
