#pragma once

#include <array>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/DieMesh.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {
class Entity;
class Scene;
}  // namespace sixdice

namespace sixdice::render {

class Renderer;
class WorldText;

// Sizes of the table furniture, world units; the felt's top is the playing surface.
struct TableLayout {
    Vec3 centre{0.0f};            // middle of the felt's top
    Vec2 feltSize{20.0f, 26.0f};  // x across, z from the near (player) end to the far (opponent) end
    float railWidth = 1.4f;
    float railHeight = 1.6f;    // above the felt
    float topRailDepth = 2.6f;  // the ledge behind each end rail where set-aside dice sit
    float topRailHeight = 1.0f;
    Vec2 boardSize{17.0f, 3.8f};
    float dieSize = 1.8f;
    // The game spawns its own thrown planks from templates; the demo and set dressing want them placed.
    bool placeBustPlanks = true;
};

// Meshes shared by every piece of furniture, made once.
struct SetPieceMeshes {
    DieFaceLayout dieFaces = StandardDieFaceLayout();  // the layout the die mesh was built with
    MeshHandle die;
    MeshHandle dieProxy;  // plain rounded cube of the die's size, for shadows and outlines
    MeshHandle dieFar;    // the die in far less detail, for dice small on screen
    MeshHandle felt;
    MeshHandle sideRail;
    MeshHandle endRail;
    MeshHandle topRail;
    MeshHandle topRailFelt;
    MeshHandle plank;
    MeshHandle board;
    MeshHandle boardFace;
    MeshHandle menuTray;
    MeshHandle menuTrayFelt;
    MeshHandle backdrop;  // the floor the menu set stands on
};

SetPieceMeshes BuildSetPieceMeshes(Renderer& renderer, const DieFaceLayout& faces,
                                   const TableLayout& layout = {});

// The furniture's looks, so the table reads as one polished set.
struct SetPieceLooks {
    static Material Felt();
    static Material RailFelt();
    static Material Wood();
    static Material DarkWood();
    static Material Board();
    static Material BoardFace();
    static Material Plank();
    static Material Backdrop();
};

// One score board: three lines that the game fills in.
struct ScoreBoardView {
    Entity* root = nullptr;
    WorldText* banked = nullptr;
    WorldText* round = nullptr;
    WorldText* selected = nullptr;
};

struct TableView {
    Entity* root = nullptr;
    Entity* felt = nullptr;
    std::array<Entity*, 2> sideWalls{};
    std::array<Entity*, 2> endRails{};       // near (player), far (opponent)
    std::array<Entity*, 2> topRails{};       // near, far; dice set aside lie on these
    std::array<Entity*, 2> bustPlanks{};     // near, far
    std::array<ScoreBoardView, 2> boards{};  // near, far
    WorldText* winningScoreLabel = nullptr;  // "To Win: " and the score, printed on the felt
    std::array<Vec3, 2> topRailSurfaces{};   // world middle of each top rail's upper face
};

TableView BuildTable(Scene& scene, const SetPieceMeshes& meshes, const TableLayout& layout = {});

struct MenuSetView {
    Entity* root = nullptr;
    std::array<Entity*, 6> dice{};
};

// The main menu's display: a felt tray with six dice resting on it, in the given looks.
MenuSetView BuildMenuSet(Scene& scene, const SetPieceMeshes& meshes, const Vec3& centre,
                         const std::array<Material, 6>& looks, const TableLayout& layout = {});

// A die's mesh is in world units; below this many pixels a unit (a 1.5-unit die under about 120
// pixels) its far mesh is drawn.
inline constexpr float FAR_DIE_BELOW_PIXELS = 80.0f;

// A drawn die: an entity with the shared die mesh in `look`. It carries no tag or physics.
Entity& AddDie(Scene& scene, const SetPieceMeshes& meshes, const Material& look, const Vec3& position,
               const Quat& rotation, Entity* parent = nullptr, const std::string& name = "Die");

// Rotation that puts the face whose outward axis is `faceDirection` on top, then turns it about up.
Quat FaceUpRotation(const Vec3& faceDirection, float turnDegrees = 0.0f);

}  // namespace sixdice::render
