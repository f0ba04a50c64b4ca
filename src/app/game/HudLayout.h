#pragma once

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/SetPieces.h"
#include "platform/ui2d/DrawList.h"

namespace sixdice {

struct InGameControls;

namespace render {
class Camera;
}
namespace ui2d {
class Canvas;
}

namespace game {

class SelectionHud;

// Keeps the in-game controls off the score boards and the top rails where set-aside dice lie:
// every frame the boards and rails are projected to the screen, and the pause and settings buttons
// and the tab slots are put in the room left above, below or beside them.
class HudLayout : public Component {
public:
    ui2d::Canvas* canvas = nullptr;
    render::Camera* camera = nullptr;
    const render::TableView* view = nullptr;
    render::TableLayout table;
    InGameControls* controls = nullptr;
    // The selection's pill and button, kept above the near rail; may be null.
    SelectionHud* selection = nullptr;
    // The name tags of the near and the far board, on the board's edge towards the felt.
    std::array<Entity*, 2> nameTags{};
    // Images over the world left and right of the portrait column, in a wider window.
    Entity* leftBar = nullptr;
    Entity* rightBar = nullptr;

    // The widest portrait shape the game is laid out for (9:16).
    static constexpr float PORTRAIT_ASPECT = 0.5625f;
    // Canvas units: the column of the screen the table and the controls keep to.
    ui2d::Rect Column() const;

    // Canvas units, y down: the board (0 near, 1 far) and the top rail with its dice, as drawn.
    ui2d::Rect BoardRect(size_t side) const;
    ui2d::Rect RailRect(size_t side) const;
    ui2d::Rect FeltRect() const;
    // Canvas units, y down, of a world point.
    Vec2 CanvasPointOf(const Vec3& world) const;
    // Dice on the felt drawn within the band from `top` to `bottom` (canvas units, y down), counting
    // a die whose middle comes within half a die of it.
    int DiceInBand(float top, float bottom) const;

protected:
    void Update() override;

    // Where a box of the table (its transform and half size) shows on the canvas.
    ui2d::Rect Project(const Mat4& toWorld, const Vec3& halfSize) const;
    // The canvas rects of the dice lying on the table.
    std::vector<ui2d::Rect> DiceOnScreen() const;

private:
    void PlaceTopButtons(const ui2d::Rect& farBoard, const ui2d::Rect& farRail, const ui2d::Rect& column);
    void PlaceTabs(const ui2d::Rect& nearBoard, const ui2d::Rect& nearRail, const ui2d::Rect& column);
    void PlaceBars(const ui2d::Rect& column);
    void PlaceNameTags();
};

}  // namespace game
}  // namespace sixdice
