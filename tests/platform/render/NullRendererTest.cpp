/*
 * Runs the scene side of rendering with a renderer that produces no pixels, and inspects the draw
 * list and statistics it keeps for the last frame. Most tests add entities to the fixture's scene,
 * call Frame and read those results, so a change to the scene shows up only after another Frame.
 * The list covers which renderers, layers, meshes, lights and outlines were chosen. The set piece
 * tests at the end build tables and menu dice in scenes of their own and check the placement of
 * the parts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SetPieces.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/WorldText.h"
#include "platform/render/demo/DemoScene.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {
namespace {

class NullRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No display may be touched: the null renderer has to work where there is none.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // Tests share this one mesh handle, so draws of different entities are told apart by their
        // order or material.
        quad = renderer.CreateMesh(BuildQuad());
        Entity& cameraEntity = scene.CreateEntity("Camera");
        // Without this camera nothing would be drawn. It keeps the default pose at the origin,
        // which the pointer ray test relies on.
        cameraEntity.AddComponent<Camera>();
    }

    MeshRenderer& AddDrawn(const std::string& name) {
        Entity& entity = scene.CreateEntity(name);
        return entity.AddComponent<MeshRenderer>(quad, Material{});
    }

    // Runs one whole frame in the order the renderer expects: begin, scene, interface on top,
    // present. The recorded list and statistics are read after it returns.
    void Frame() {
        renderer.BeginFrame();
        renderer.RenderScene(scene);
        renderer.DrawUi(ui);
        renderer.Present();
    }

    // Declared ahead of the scene, which is constructed from it.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    NullRenderer renderer;
    MeshHandle quad;
    ui2d::DrawList ui;
};

TEST_F(NullRendererTest, HandsOutHandlesAndRefusesBrokenMeshesAndImages) {
    EXPECT_TRUE(quad);
    EXPECT_TRUE(renderer.IsLiveMesh(quad));
    LogCapture log;
    MeshData broken = BuildQuad();
    // A quad has far fewer than 1000 vertices, so this index points outside the mesh.
    broken.indices[1] = 1000;
    EXPECT_FALSE(renderer.CreateMesh(broken));
    // A 4 by 4 image with four bytes a pixel needs 64 bytes, and this one has 10.
    EXPECT_FALSE(renderer.CreateTexture(Image{4, 4, std::vector<std::uint8_t>(10)}));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    const TextureHandle texture = renderer.CreateTexture(Image{1, 1, {1, 2, 3, 4}});
    EXPECT_TRUE(texture);
    renderer.RegisterImage("icon", texture);
    EXPECT_EQ(renderer.FindImage("icon"), texture);
    renderer.DestroyMesh(quad);
    EXPECT_FALSE(renderer.IsLiveMesh(quad));
    renderer.DestroyTexture(texture);
    EXPECT_FALSE(renderer.IsLiveTexture(texture));
}

TEST_F(NullRendererTest, DrawsOnlyEnabledRenderersOnActiveEntitiesAndOutlinesOnlyWhenEnabled) {
    AddDrawn("Shown");
    AddDrawn("Disabled").SetEnabled(false);
    AddDrawn("Inactive").GetEntity().SetActive(false);
    MeshRenderer& outlined = AddDrawn("Outlined");
    auto& outline = outlined.GetEntity().AddComponent<Outline>();
    Frame();
    // Stops the test if the count is wrong, because the entries are then read by index.
    ASSERT_EQ(renderer.LastRenderList().draws.size(), 2u);
    EXPECT_EQ(renderer.LastFrameStats().drawCalls, 2);
    // Two quads of two triangles each were drawn.
    EXPECT_EQ(renderer.LastFrameStats().triangles, 4u);
    // Draws follow creation order here, so entry 0 is "Shown" and entry 1 is "Outlined".
    EXPECT_FALSE(renderer.LastRenderList().draws[0].outlined);
    EXPECT_TRUE(renderer.LastRenderList().draws[1].outlined);

    outline.SetEnabled(false);
    // The outline flag is worked out again for each frame, so switching the component off takes
    // effect now.
    Frame();
    EXPECT_FALSE(renderer.LastRenderList().draws[1].outlined);
}

TEST_F(NullRendererTest, CopiedRendererAndOutlineDrawTheSameOnAnotherEntity) {
    MeshRenderer& source = AddDrawn("Die");
    source.material.color = Rgba8(10, 20, 30);
    source.castShadows = false;
    auto& outline = source.GetEntity().AddComponent<Outline>();
    outline.widthPixels = 7.0f;
    // The disabled state has to travel with the copy too, or a copied outline would light up on
    // the phantom.
    outline.SetEnabled(false);
    Entity& phantom = scene.CreateEntity("Die (phantom)");
    MeshRenderer& copy = source.CopyTo(phantom);
    Outline& copiedOutline = outline.CopyTo(phantom);
    EXPECT_EQ(copy.mesh, source.mesh);
    EXPECT_EQ(copy.material.color, source.material.color);
    EXPECT_FALSE(copy.castShadows);
    EXPECT_FALSE(copiedOutline.Enabled());
    EXPECT_EQ(copiedOutline.widthPixels, 7.0f);
    copy.material.color = Rgba8(255, 0, 0);  // the copy's material is its own
    EXPECT_EQ(source.material.color, Rgba8(10, 20, 30));
    Frame();
    // The disabled outlines do not stop either mesh from being drawn.
    EXPECT_EQ(renderer.LastRenderList().draws.size(), 2u);
}

TEST_F(NullRendererTest, CameraDrawsOnlyTheLayersInItsCullingMask) {
    AddDrawn("Phantom").GetEntity().layer = 8;
    AddDrawn("Real").GetEntity().layer = 9;
    AddDrawn("Default");
    Camera* camera = Camera::Main(scene);
    // Clears bit 9 and leaves the others set, so of the three entities just "Real" drops out.
    camera->cullingMask = ~(1u << 9);
    Frame();
    ASSERT_EQ(renderer.LastRenderList().draws.size(), 2u);
    EXPECT_TRUE(camera->Draws(8));
    EXPECT_FALSE(camera->Draws(9));
    // Shifting a 32-bit value by 40 is undefined in C++, so a layer this high cannot be tested as
    // a bit of such a mask; it counts as drawn.
    EXPECT_TRUE(camera->Draws(40));
}

TEST_F(NullRendererTest, DrawsFromTheEntitiesWorldTransform) {
    Entity& parent = scene.CreateEntity("Container");
    parent.SetLocalPosition(Vec3(10.0f, 0.0f, 0.0f));
    parent.SetLocalRotation(EulerDegrees(Vec3(0.0f, 180.0f, 0.0f)));
    MeshRenderer& child = AddDrawn("Die");
    child.GetEntity().SetParent(&parent, false);
    // Set after parenting, so the position is relative to the container.
    child.GetEntity().SetLocalPosition(Vec3(1.0f, 0.0f, 2.0f));
    Frame();
    const DrawCommand& draw = renderer.LastRenderList().draws.back();
    const Vec3 origin(draw.model * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Half a turn about y takes (1, 0, 2) to (-1, 0, -2), and the container's offset of 10 then
    // gives x = 9 and z = -2.
    EXPECT_NEAR(origin.x, 9.0f, 1e-4f);
    EXPECT_NEAR(origin.z, -2.0f, 1e-4f);
}

TEST_F(NullRendererTest, FarMeshIsDrawnWhileAUnitIsSmallOnScreen) {
    // The shape is the same as the near mesh; the handle alone shows which one was picked.
    const MeshHandle far = renderer.CreateMesh(BuildQuad());
    MeshRenderer& drawn = AddDrawn("Die");
    drawn.farMesh = far;
    // The far mesh is used while one unit of the entity covers fewer than 80 pixels, with its
    // scale counted in.
    drawn.farBelowPixels = 80.0f;
    Camera& camera = *scene.Find("Camera")->GetComponent<Camera>();
    camera.orthographicSize = 10.0f;
    struct Case {
        Vec2 screen;
        float scale;
        bool far;
    };
    // 960 pixels over 20 units is 48 a unit; 1920 is 96.
    const Case cases[] = {{{540.0f, 960.0f}, 1.0f, true},
                          {{1080.0f, 1920.0f}, 1.0f, false},
                          {{1080.0f, 1920.0f}, 0.5f, true},
                          {{540.0f, 960.0f}, 2.0f, false}};
    for (const Case& c : cases) {
        renderer.SetScreenSize(c.screen);
        drawn.GetEntity().SetLocalScale(Vec3(c.scale));
        Frame();  // the camera learns a new screen size as this frame is drawn
        Frame();
        ASSERT_EQ(renderer.LastRenderList().draws.size(), 1u);
        EXPECT_EQ(renderer.LastRenderList().draws[0].mesh, c.far ? far : quad)
            << c.screen.y << " x" << c.scale;
    }
    Entity& copy = scene.CreateEntity("Phantom");
    drawn.CopyTo(copy);
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->farMesh, far);
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->farBelowPixels, 80.0f);
}

TEST_F(NullRendererTest, KeepsTheMainCamerasScreenSizeForPointerRays) {
    renderer.SetScreenSize(Vec2(600.0f, 1200.0f));
    Frame();
    Camera* camera = Camera::Main(scene);
    // Rendering stores the size on the camera, which lets pointer code call ScreenPointToRay with
    // a pixel alone.
    EXPECT_EQ(camera->screenSize, Vec2(600.0f, 1200.0f));
    // Top-left corner: half the visible height up, half the visible width left.
    const Ray ray = camera->ScreenPointToRay(Vec2(0.0f, 0.0f));
    // The screen is half as wide as it is high, so half the visible width is half the orthographic
    // size.
    EXPECT_NEAR(ray.origin.x, -camera->orthographicSize * 0.5f, 1e-4f);
    EXPECT_NEAR(ray.origin.y, camera->orthographicSize, 1e-4f);
}

TEST_F(NullRendererTest, RenderSystemDrawsEachTickUntilItIsGone) {
    AddDrawn("Shown");
    // The items stay blank, since only their number is checked.
    ui.items.resize(3);
    {
        // While it exists, this object draws one frame per scene tick. Its destructor must end
        // that, because the scene lives on and ticks again after the block.
        RenderSystem drawing(scene, renderer, &ui);
        scene.Tick();
        scene.Tick();
        EXPECT_EQ(renderer.LastFrameStats().frameIndex, 2u);
        EXPECT_EQ(renderer.LastFrameStats().drawCalls, 1);
        EXPECT_EQ(renderer.LastUiItemCount(), 3u);
    }
    scene.Tick();
    // The index stays at 2, so the last tick drew nothing.
    EXPECT_EQ(renderer.LastFrameStats().frameIndex, 2u);
}

TEST_F(NullRendererTest, NothingIsDrawnWithoutACamera) {
    AddDrawn("Shown");
    // The frame still runs to its end with no usable camera and records zero draws.
    scene.FindComponent<Camera>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(renderer.LastFrameStats().drawCalls, 0);
}

TEST_F(NullRendererTest, FindsTheFirstEnabledLightAndItsShadowMode) {
    Entity& sun = scene.CreateEntity("Sun");
    sun.SetLocalRotation(EulerDegrees(Vec3(90.0f, 0.0f, 0.0f)));
    auto& light = sun.AddComponent<DirectionalLight>();
    light.shadows = LightShadows::None;
    Frame();
    ASSERT_EQ(renderer.LastRenderList().light, &light);
    EXPECT_EQ(renderer.LastRenderList().light->shadows, LightShadows::None);
    // A pitch of 90 degrees turns forward from +z to straight down, so the light travels along -y.
    EXPECT_NEAR(renderer.LastRenderList().lightDirection.y, -1.0f, 1e-5f);
}

TEST_F(NullRendererTest, HasNoPixelsSoAScreenshotFailsWithALoggedError) {
    Frame();
    EXPECT_TRUE(renderer.ReadPixels().Empty());
    // Starts after ReadPixels, so the one error counted belongs to SavePng.
    LogCapture log;
    const auto path =
        std::filesystem::temp_directory_path() / ("sixdice-null-shot-" + std::to_string(getpid()) + ".png");
    EXPECT_FALSE(renderer.SavePng(path.string()));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // A failed screenshot must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NullRendererTest, ReportsTheConfiguredShaderLevel) {
    EXPECT_EQ(renderer.GraphicsShaderLevel(), Renderer::SHADER_LEVEL_GLES3);
    // The second argument sets the level reported, so code that depends on it can be tested for
    // weaker devices without one.
    NullRenderer gles2(Vec2(540.0f, 960.0f), 20);
    EXPECT_EQ(gles2.GraphicsShaderLevel(), 20);
}

TEST_F(NullRendererTest, BuildsTheWholeDemoSceneHeadless) {
    DemoScene demo(renderer, renderer.ScreenSize());
    demo.RenderFrame();
    // A lower limit leaves room to change the demo, while the next check ties the statistic
    // exactly to the recorded list.
    EXPECT_GT(renderer.LastFrameStats().drawCalls, 30);
    EXPECT_EQ(static_cast<size_t>(renderer.LastFrameStats().drawCalls),
              renderer.LastRenderList().draws.size());
    EXPECT_GT(renderer.LastUiItemCount(), 5u);
    EXPECT_FALSE(renderer.LastRenderList().texts.empty());
}

TEST(SetPieces, TableHasItsBoardsLabelAndTopRailsInPlace) {
    ManualClock clock;
    Scene scene(clock);
    NullRenderer renderer;
    const TableLayout layout;
    const SetPieceMeshes meshes = BuildSetPieceMeshes(renderer, StandardDieFaceLayout(), layout);
    EXPECT_TRUE(meshes.die && meshes.dieProxy && meshes.felt && meshes.plank && meshes.board);
    const TableView table = BuildTable(scene, meshes, layout);
    // Has to stop the test here, since the label is dereferenced next.
    ASSERT_NE(table.winningScoreLabel, nullptr);
    EXPECT_EQ(table.winningScoreLabel->text, "To Win: ");
    for (int side = 0; side < 2; ++side) {
        const ScoreBoardView& board = table.boards[static_cast<size_t>(side)];
        ASSERT_TRUE(board.banked && board.round && board.selected);
        EXPECT_NE(table.bustPlanks[static_cast<size_t>(side)], nullptr);
        // Set-aside dice rest on the rail, above the felt and beyond its end.
        const Vec3 rail = table.topRailSurfaces[static_cast<size_t>(side)];
        EXPECT_NEAR(rail.y, layout.topRailHeight + 0.05f, 1e-4f);
        // The felt is centred on z = 0 and its size's y runs along world z, so half of it is the
        // distance to the end.
        EXPECT_GT(std::abs(rail.z), layout.feltSize.y * 0.5f);
    }
    EXPECT_LT(table.topRailSurfaces[0].z, 0.0f);  // the player's side is the near one
    // Going outward on the near side, z falls: first the rail, then the score board beyond it.
    EXPECT_LT(table.boards[0].root->Position().z, table.topRailSurfaces[0].z);

    TableLayout forTheGame = layout;
    // The second table reuses the same meshes and scene; turning the planks off must leave null
    // entries, so users of the view have to check them.
    forTheGame.placeBustPlanks = false;
    const TableView bare = BuildTable(scene, meshes, forTheGame);
    EXPECT_EQ(bare.bustPlanks[0], nullptr);
    EXPECT_EQ(bare.bustPlanks[1], nullptr);
}

TEST(SetPieces, MenuDiceShowTheLooksTheyAreGiven) {
    ManualClock clock;
    Scene scene(clock);
    NullRenderer renderer;
    const SetPieceMeshes meshes = BuildSetPieceMeshes(renderer, StandardDieFaceLayout());
    std::array<Material, 6> looks;
    for (size_t i = 0; i < looks.size(); ++i) {
        // Red runs 0, 40, 80 up to 200, so every die has its own colour and a swapped or shared
        // look would be noticed.
        looks[i].color = Rgba8(static_cast<int>(i) * 40, 10, 10);
    }
    const MenuSetView menu = BuildMenuSet(scene, meshes, Vec3(-40.0f, 0.0f, 0.0f), looks);
    for (size_t i = 0; i < looks.size(); ++i) {
        auto* drawn = menu.dice[i]->GetComponent<MeshRenderer>();
        ASSERT_NE(drawn, nullptr);
        // All six dice share one mesh and proxy and differ by material alone.
        EXPECT_EQ(drawn->mesh, meshes.die);
        EXPECT_EQ(drawn->proxyMesh, meshes.dieProxy);
        EXPECT_EQ(drawn->material.color, looks[i].color);
        // Resting on the tray: one face straight up.
        const Vec3 up = glm::inverse(menu.dice[i]->Rotation()) * VEC_UP;
        EXPECT_NEAR(std::max({std::abs(up.x), std::abs(up.y), std::abs(up.z)}), 1.0f, 1e-4f);
        // The set was placed at x = -40, so the dice must have moved with it instead of staying
        // near the origin.
        EXPECT_LT(menu.dice[i]->Position().x, -30.0f);
    }
}

}  // namespace
}  // namespace sixdice::render
