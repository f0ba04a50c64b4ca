/*
 * Checks when RenderSystem draws a frame and when it skips one that matches the last. The fixture
 * joins a scene, a NullRenderer and an interface draw list to one RenderSystem. Ticking the scene
 * drives the drawing, and the renderer's frame index tells how many ticks were really drawn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/WorldText.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {
namespace {

// A camera over a quad and a world label, with one interface item; frames of 0.1 s.
class SkippedFramesTest : public ::testing::Test {
protected:
    SkippedFramesTest() {
        camera = &scene.CreateEntity("Camera").AddComponent<Camera>();
        Entity& quadEntity = scene.CreateEntity("Quad");
        quad = &quadEntity.AddComponent<MeshRenderer>(renderer.CreateMesh(BuildQuad()), Material{});
        label = &scene.CreateEntity("Label").AddComponent<WorldText>();
        label->text = "To Win: 2,000";
        ui.items.push_back(ui2d::DrawItem{});
        // An unchanged screen may go undrawn for at most one second, which is ten ticks of the 0.1
        // s clock.
        drawing.SkipUnchangedFrames(1.0);
    }

    // How many of `frames` frames reached the renderer.
    int Drawn(int frames) {
        // Taking the difference leaves out frames drawn by earlier calls, so each result covers
        // only its own ticks.
        const std::uint64_t before = renderer.LastFrameStats().frameIndex;
        for (int i = 0; i < frames; ++i) {
            scene.Tick();
        }
        return static_cast<int>(renderer.LastFrameStats().frameIndex - before);
    }

    ManualClock clock{0.1};
    Scene scene{clock, 1};
    NullRenderer renderer;
    ui2d::DrawList ui;
    // Members are built in declaration order, so this has to stay below the scene, renderer and
    // draw list that it takes.
    RenderSystem drawing{scene, renderer, &ui};
    Camera* camera = nullptr;
    MeshRenderer* quad = nullptr;
    WorldText* label = nullptr;
};

TEST_F(SkippedFramesTest, AFrameLikeTheLastIsNotDrawnUntilSomethingChanges) {
    EXPECT_EQ(Drawn(1), 1);
    // Five ticks are 0.5 s, short of the one-second redraw that would otherwise add a frame.
    EXPECT_EQ(Drawn(5), 0) << "nothing changed";

    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a mesh moved", [&] { quad->GetEntity().SetPosition(Vec3(0.0f, 0.1f, 0.0f)); }},
        {"a material's colour", [&] { quad->material.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f); }},
        {"a mesh switched off", [&] { quad->SetEnabled(false); }},
        {"a world text", [&] { label->text = "To Win: 10,000"; }},
        {"the camera moved", [&] { camera->GetEntity().SetPosition(Vec3(-44.0f, 0.0f, 0.0f)); }},
        {"an interface item moved", [&] { ui.items[0].rect.x += 1.0f; }},
        {"an interface text", [&] { ui.items[0].text = "Roll"; }},
        {"the screen's size", [&] { renderer.SetScreenSize(Vec2(720.0f, 1280.0f)); }},
        // Changes the draw list does not show.
        {"an image rebound under its name", [&] { renderer.RegisterImage("icon.coin", TextureHandle{7}); }},
        {"a model rebound under its name", [&] { renderer.SetUiModel("menu.die", quad->mesh, Material{}); }},
        {"the ambient light", [&] { renderer.SetAmbient(Ambient{}); }},
        {"a mesh in view destroyed", [&] { renderer.DestroyMesh(quad->mesh); }},
        {"told to", [&] { drawing.Invalidate(); }},
    };
    // Changes pile up on the same scene, so the order of the list matters: DestroyMesh comes after
    // SetUiModel has used that mesh. The first tick after a change must draw, and the next two
    // must find nothing new.
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(Drawn(1), 1) << what;
        EXPECT_EQ(Drawn(2), 0) << "after " << what;
    }
}

TEST_F(SkippedFramesTest, AnUnchangedScreenIsStillDrawnOnceASecondAndAlwaysWhenNotSkipping) {
    Drawn(1);
    // 25 ticks of 0.1 s make 2.5 s, so the one-second limit is reached twice.
    EXPECT_EQ(Drawn(25), 2) << "once a second of real time";
    // Zero turns skipping off, so four ticks give four frames.
    drawing.SkipUnchangedFrames(0.0);
    EXPECT_EQ(Drawn(4), 4);
}

}  // namespace
}  // namespace sixdice::render
