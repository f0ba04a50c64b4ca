#pragma once

#include <memory>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SetPieces.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice::render {

// A table mid-game: dice of several looks, one selected in each of the three ways, the boards, the
// bust planks, the menu set beside it and an interface on top. Shared by the demo, its test and
// the benchmark.
class DemoScene {
public:
    DemoScene(Renderer& renderer, Vec2 screenSize);

    // One frame of the scene: its systems draw it in the Render phase.
    void RenderFrame();
    // Points the camera at the main-menu set instead of the table.
    void LookAtMenu(bool menu);
    // Centres the camera on a point with the given orthographic size (close-ups of the dice).
    void Focus(const Vec3& point, float orthographicSize);

    Scene& GetScene() { return scene_; }
    const TableView& Table() const { return table_; }
    const std::vector<Entity*>& Dice() const { return dice_; }
    Entity& CameraEntity() const { return *camera_; }

    static std::vector<Material> DieLooks();
    static constexpr float MENU_OFFSET_X = -40.0f;

private:
    void BuildUi(Renderer& renderer, Vec2 screenSize);

    ManualClock clock_{1.0 / 60.0};
    Scene scene_{clock_};
    SetPieceMeshes meshes_;
    TableView table_;
    MenuSetView menu_;
    std::vector<Entity*> dice_;
    Entity* camera_ = nullptr;
    ui2d::DrawList ui_;
    std::unique_ptr<RenderSystem> drawing_;
};

}  // namespace sixdice::render
