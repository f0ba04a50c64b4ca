/*
 * Runs a frame from the scene's Render phase and can leave out one that would match the last. With
 * skipping on, Draw collects a list only to fingerprint it; RenderScene is handed the scene
 * itself.
 */
#include "platform/render/RenderSystem.h"

#include "platform/render/FrameFingerprint.h"
#include "platform/render/Renderer.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {

RenderSystem::RenderSystem(Scene& scene, Renderer& renderer, const ui2d::DrawList* ui)
    : scene_(scene),
      renderer_(renderer),
      ui_(ui),
      system_(scene.AddSystem(FramePhase::Render, [this] { Draw(); })) {}

RenderSystem::~RenderSystem() {
    // The registered callback holds this, so it must go before the object does.
    scene_.RemoveSystem(system_);
}

void RenderSystem::Draw() {
    if (maxSkipSeconds_ > 0.0) {
        list_.Collect(scene_);
        const std::uint64_t fingerprint = FrameFingerprint(list_, ui_, renderer_.ScreenSize());
        const std::uint64_t contentVersion = renderer_.ContentVersion();
        const double now = scene_.Time().realTime;
        // An empty lastFingerprint_ equals no value, so the first frame and the one after
        // Invalidate are drawn.
        if (lastFingerprint_ == fingerprint && lastContentVersion_ == contentVersion &&
            now - lastDrawTime_ < maxSkipSeconds_) {
            return;
        }
        lastFingerprint_ = fingerprint;
        lastContentVersion_ = contentVersion;
        lastDrawTime_ = now;
    }
    ++framesDrawn_;
    renderer_.BeginFrame();
    renderer_.RenderScene(scene_);
    if (ui_ != nullptr) {
        renderer_.DrawUi(*ui_);
    }
    renderer_.Present();
}

}  // namespace sixdice::render
