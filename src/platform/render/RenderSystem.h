#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Scene.h"
#include "platform/render/RenderList.h"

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
    // A frame that would look like the last one drawn is not drawn again, for at most `maxSeconds` of
    // real time: an idle screen then costs next to nothing. Off (every frame drawn) unless set.
    void SkipUnchangedFrames(double maxSeconds) { maxSkipSeconds_ = maxSeconds; }
    // Forces the next frame to be drawn (the window was exposed, the GL state changed under us).
    void Invalidate() { lastFingerprint_.reset(); }
    std::uint64_t FramesDrawn() const { return framesDrawn_; }

private:
    void Draw();

    Scene& scene_;
    Renderer& renderer_;
    const ui2d::DrawList* ui_;
    Scene::SystemId system_;
    double maxSkipSeconds_ = 0.0;
    RenderList list_;
    std::optional<std::uint64_t> lastFingerprint_;
    std::uint64_t lastContentVersion_ = 0;
    double lastDrawTime_ = 0.0;
    std::uint64_t framesDrawn_ = 0;
};

}  // namespace sixdice::render
