/*
 * Builds the meshes, looks and entities of a dice table and a menu display. BuildSetPieceMeshes
 * runs first and bakes the layout's sizes into shared meshes; BuildTable, BuildMenuSet and AddDie
 * then place entities that use those handles. Positions are worked out again from the layout, so
 * the same layout has to reach both steps or the pieces stop meeting. The playing surface is y = 0
 * in the table root's space, and boxes are placed by their centres, which is why half heights keep
 * appearing.
 */
#include "platform/render/SetPieces.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/WorldText.h"

namespace sixdice::render {

namespace {

constexpr float BOARD_TILT_DEGREES = -28.0f;  // boards lean back towards the camera

Entity& AddPiece(Scene& scene, Entity* parent, const std::string& name, MeshHandle mesh, const Material& look,
                 const Vec3& position, const Quat& rotation = IdentityQuat()) {
    Entity& entity = scene.CreateEntity(name, parent);
    entity.SetLocalPosition(position);
    entity.SetLocalRotation(rotation);
    entity.AddComponent<MeshRenderer>(mesh, look);
    return entity;
}

WorldText& AddText(Scene& scene, Entity* parent, const std::string& name, const std::string& text,
                   const Vec3& position, float lineHeight, const Vec4& color) {
    Entity& entity = scene.CreateEntity(name, parent);
    entity.SetLocalPosition(position);
    // Text lies in the parent's top plane, its up towards the far side, read from above.
    entity.SetLocalRotation(EulerDegrees(Vec3(90.0f, 0.0f, 0.0f)));
    auto& label = entity.AddComponent<WorldText>();
    label.text = text;
    label.lineHeight = lineHeight;
    label.color = color;
    return label;
}

// Face and texts are children of the board, so their offsets are in its untilted space and the
// tilt carries them all together. The view keeps pointers to the three numbers but not to the
// captions.
ScoreBoardView AddBoard(Scene& scene, Entity* parent, const SetPieceMeshes& meshes, const TableLayout& layout,
                        const std::string& name, const Vec3& position) {
    ScoreBoardView view;
    Entity& board = AddPiece(scene, parent, name, meshes.board, SetPieceLooks::Board(), position,
                             EulerDegrees(Vec3(BOARD_TILT_DEGREES, 0.0f, 0.0f)));
    view.root = &board;
    AddPiece(scene, &board, "Face", meshes.boardFace, SetPieceLooks::BoardFace(), Vec3(0.0f, 0.25f, 0.0f));
    // Columns sit a third of the width apart: a 17-unit board puts them at -5.67, 0 and 5.67.
    // Captions take the far side of the middle, which reads as above the numbers.
    const float column = layout.boardSize.x / 3.0f;
    const float captionZ = layout.boardSize.y * 0.22f;
    const float numberZ = -layout.boardSize.y * 0.12f;
    const Vec4 caption = Rgba8(170, 196, 186);
    const Vec4 number = Rgba8(255, 244, 214);
    // The board's top is at 0.25 and the 0.1 thick face centred there reaches 0.30, so 0.32 holds
    // the text just clear of it.
    const float top = 0.32f;
    AddText(scene, &board, "Round Caption", "ROUND", Vec3(-column, top, captionZ), 0.75f, caption);
    AddText(scene, &board, "Banked Caption", "BANKED", Vec3(0.0f, top, captionZ), 0.75f, caption);
    AddText(scene, &board, "Selected Caption", "SELECTED", Vec3(column, top, captionZ), 0.75f, caption);
    view.round = &AddText(scene, &board, "Round", "0", Vec3(-column, top, numberZ), 1.5f, number);
    view.banked = &AddText(scene, &board, "Banked", "0", Vec3(0.0f, top, numberZ), 2.0f, Rgba8(255, 214, 92));
    view.selected = &AddText(scene, &board, "Selected", "0", Vec3(column, top, numberZ), 1.5f, number);
    return view;
}

}  // namespace

// Base for Backdrop and RailFelt, so a change to its gloss or pattern reaches them as well.
Material SetPieceLooks::Felt() {
    Material m;
    m.color = Rgba8(20, 104, 70);
    m.gloss = 0.05f;
    m.pattern = SurfacePattern::Felt;
    m.patternScale = 0.35f;
    return m;
}

Material SetPieceLooks::Backdrop() {
    Material m = Felt();
    m.color = Rgba8(34, 52, 92);
    m.patternScale = 0.25f;
    return m;
}

Material SetPieceLooks::RailFelt() {
    Material m = Felt();
    m.color = Rgba8(120, 28, 40);
    return m;
}

// DarkWood and Plank start from this, and Board from DarkWood, so an edit here carries through to
// whatever they do not override.
Material SetPieceLooks::Wood() {
    Material m;
    m.color = Rgba8(150, 88, 46);
    m.patternColor = Rgba8(92, 50, 24);
    m.gloss = 0.55f;
    m.pattern = SurfacePattern::Wood;
    m.patternScale = 0.6f;
    return m;
}

Material SetPieceLooks::DarkWood() {
    Material m = Wood();
    m.color = Rgba8(104, 58, 30);
    m.patternColor = Rgba8(58, 30, 14);
    return m;
}

Material SetPieceLooks::Board() {
    Material m = DarkWood();
    m.gloss = 0.65f;
    return m;
}

Material SetPieceLooks::BoardFace() {
    Material m;
    m.color = Rgba8(28, 44, 40);
    m.gloss = 0.25f;
    m.pattern = SurfacePattern::Felt;
    m.patternScale = 0.5f;
    return m;
}

Material SetPieceLooks::Plank() {
    Material m = Wood();
    m.color = Rgba8(196, 140, 84);
    m.patternColor = Rgba8(140, 88, 46);
    m.patternScale = 0.9f;
    return m;
}

SetPieceMeshes BuildSetPieceMeshes(Renderer& renderer, const DieFaceLayout& faces,
                                   const TableLayout& layout) {
    const float below = 1.0f;  // furniture reaches this far under the felt, so no gap shows at its foot
    const Vec2 felt = layout.feltSize;
    SetPieceMeshes meshes;
    meshes.dieFaces = IsValidDieFaceLayout(faces) ? faces : StandardDieFaceLayout();
    DieMeshOptions die;
    die.size = layout.dieSize;
    meshes.die = renderer.CreateMesh(BuildDieMesh(faces, die));
    meshes.dieFar = renderer.CreateMesh(BuildDieMesh(faces, die.FarDetail()));
    // cornerRadius counts in die sizes, so it is multiplied by dieSize to get the world units
    // BuildRoundedBox takes.
    meshes.dieProxy =
        renderer.CreateMesh(BuildRoundedBox(Vec3(layout.dieSize), layout.dieSize * die.cornerRadius, 2));
    meshes.felt = renderer.CreateMesh(BuildRoundedBox(Vec3(felt.x, below, felt.y), 0.1f, 2));
    // Side rails run past the felt by a rail width at each end and fill the corners, 28.8 long on
    // a 26-long felt. The end rails are only as wide as the felt and fit between them.
    meshes.sideRail = renderer.CreateMesh(BuildRoundedBox(
        Vec3(layout.railWidth, layout.railHeight + below, felt.y + 2.0f * layout.railWidth), 0.45f, 4));
    meshes.endRail = renderer.CreateMesh(
        BuildRoundedBox(Vec3(felt.x, layout.railHeight + below, layout.railWidth), 0.45f, 4));
    meshes.topRail = renderer.CreateMesh(BuildRoundedBox(
        Vec3(felt.x + 2.0f * layout.railWidth, layout.topRailHeight + below, layout.topRailDepth), 0.4f, 4));
    // Trimmed by 1.0 in length and 0.9 in depth, so wood shows as a border of 0.5 at the ends and
    // 0.45 along the sides.
    meshes.topRailFelt = renderer.CreateMesh(BuildRoundedBox(
        Vec3(felt.x + 2.0f * layout.railWidth - 1.0f, 0.1f, layout.topRailDepth - 0.9f), 0.05f, 1));
    meshes.plank = renderer.CreateMesh(BuildRoundedBox(Vec3(felt.x * 0.7f, 0.5f, 1.3f), 0.2f, 3));
    meshes.board =
        renderer.CreateMesh(BuildRoundedBox(Vec3(layout.boardSize.x, 0.5f, layout.boardSize.y), 0.25f, 4));
    meshes.boardFace = renderer.CreateMesh(
        BuildRoundedBox(Vec3(layout.boardSize.x - 0.7f, 0.1f, layout.boardSize.y - 0.7f), 0.04f, 1));
    // The menu pieces have fixed sizes that BuildMenuSet's offsets are matched to; change them
    // together.
    meshes.menuTray = renderer.CreateMesh(BuildRoundedBox(Vec3(20.0f, 1.2f, 13.0f), 0.55f, 4));
    meshes.menuTrayFelt = renderer.CreateMesh(BuildRoundedBox(Vec3(18.4f, 0.1f, 11.4f), 0.3f, 2));
    meshes.backdrop = renderer.CreateMesh(BuildRoundedBox(Vec3(34.0f, 0.5f, 64.0f), 0.1f, 1));
    return meshes;
}

TableView BuildTable(Scene& scene, const SetPieceMeshes& meshes, const TableLayout& layout) {
    // Has to equal the value in BuildSetPieceMeshes, since the heights here are derived from it.
    const float below = 1.0f;
    const Vec2 felt = layout.feltSize;
    TableView view;
    Entity& root = scene.CreateEntity("Table");
    root.SetLocalPosition(layout.centre);
    view.root = &root;
    view.felt =
        &AddPiece(scene, &root, "Felt", meshes.felt, SetPieceLooks::Felt(), Vec3(0.0f, -below * 0.5f, 0.0f));
    // Nothing lies under the felt to shade, and in the shadow map it would cover almost every texel.
    view.felt->GetComponent<MeshRenderer>()->castShadows = false;

    // Half the box's full height, less the part below the felt. With a railHeight of 1.6 the box
    // is 2.6 high, its centre is at 0.3 and it spans -1.0 to 1.6.
    const float railY = (layout.railHeight + below) * 0.5f - below;
    const float sideX = felt.x * 0.5f + layout.railWidth * 0.5f;
    const float endZ = felt.y * 0.5f + layout.railWidth * 0.5f;
    view.sideWalls[0] = &AddPiece(scene, &root, "Side Wall Left", meshes.sideRail, SetPieceLooks::Wood(),
                                  Vec3(-sideX, railY, 0.0f));
    view.sideWalls[1] = &AddPiece(scene, &root, "Side Wall Right", meshes.sideRail, SetPieceLooks::Wood(),
                                  Vec3(sideX, railY, 0.0f));
    view.endRails[0] = &AddPiece(scene, &root, "End Rail Near", meshes.endRail, SetPieceLooks::Wood(),
                                 Vec3(0.0f, railY, -endZ));
    view.endRails[1] = &AddPiece(scene, &root, "End Rail Far", meshes.endRail, SetPieceLooks::Wood(),
                                 Vec3(0.0f, railY, endZ));

    // Working outwards with the default sizes, half the felt 13, the end rail 1.4 and half the
    // ledge 1.3 give 15.7.
    const float topZ = felt.y * 0.5f + layout.railWidth + layout.topRailDepth * 0.5f;
    const float topY = (layout.topRailHeight + below) * 0.5f - below;
    // Half the ledge, half the board and a 0.2 gap bring 15.7 to 19.1. The board's depth is
    // counted flat, before its tilt.
    const float boardZ = topZ + layout.topRailDepth * 0.5f + layout.boardSize.y * 0.5f + 0.2f;
    // Index 0 is the near end at negative z and 1 the far end, the order of topRails, bustPlanks
    // and boards.
    const std::array<float, 2> sign{-1.0f, 1.0f};
    const std::array<std::string, 2> sideName{"Player", "Opponent"};
    for (size_t side = 0; side < 2; ++side) {
        Entity& rail = AddPiece(scene, &root, "Top Rail " + sideName[side], meshes.topRail,
                                SetPieceLooks::DarkWood(), Vec3(0.0f, topY, sign[side] * topZ));
        const float railTop = (layout.topRailHeight + below) * 0.5f;
        AddPiece(scene, &rail, "Top Rail Felt", meshes.topRailFelt, SetPieceLooks::RailFelt(),
                 Vec3(0.0f, railTop, 0.0f));
        view.topRails[side] = &rail;
        // The felt strip is 0.1 thick and centred on the rail's top, so its upper face is 0.05
        // higher. The offset can be added straight to the world position because this function
        // turns neither the root nor the rail.
        view.topRailSurfaces[side] = rail.Position() + Vec3(0.0f, railTop + 0.05f, 0.0f);
        // When the layout leaves the planks out, bustPlanks stays null, so test the pointers
        // before use. A placed plank is 0.5 thick and rests on the felt at 0.25; 1.1 in from the
        // edge, its 1.3 depth leaves 0.45 free before the end rail.
        if (layout.placeBustPlanks) {
            view.bustPlanks[side] =
                &AddPiece(scene, &root, "Bust Plank " + sideName[side], meshes.plank, SetPieceLooks::Plank(),
                          Vec3(0.0f, 0.25f, sign[side] * (felt.y * 0.5f - 1.1f)));
        }
        view.boards[side] = AddBoard(scene, &root, meshes, layout, "Score Board " + sideName[side],
                                     Vec3(0.0f, layout.topRailHeight - 0.4f, sign[side] * boardZ));
    }
    view.winningScoreLabel = &AddText(scene, &root, "Winning Score", "To Win: ", Vec3(0.0f, 0.02f, 0.0f),
                                      1.6f, Vec4(1.0f, 1.0f, 1.0f, 0.35f));
    return view;
}

MenuSetView BuildMenuSet(Scene& scene, const SetPieceMeshes& meshes, const Vec3& centre,
                         const std::array<Material, 6>& looks, const TableLayout& layout) {
    MenuSetView view;
    Entity& root = scene.CreateEntity("Menu Set");
    root.SetLocalPosition(centre);
    view.root = &root;
    // The backdrop's top comes to -1.45 + 0.25 = -1.2, the height of the tray's underside, so the
    // tray stands on it.
    AddPiece(scene, &root, "Menu Backdrop", meshes.backdrop, SetPieceLooks::Backdrop(),
             Vec3(0.0f, -1.45f, -6.0f));
    Entity& tray = AddPiece(scene, &root, "Menu Tray", meshes.menuTray, SetPieceLooks::DarkWood(),
                            Vec3(0.0f, -0.6f, 0.0f));
    AddPiece(scene, &tray, "Menu Tray Felt", meshes.menuTrayFelt, SetPieceLooks::Felt(),
             Vec3(0.0f, 0.6f, 0.0f));
    const DieFaceLayout& faces = meshes.dieFaces;
    // A loose arrangement reads as dice that were just rolled, not as a grid.
    const std::array<Vec3, 6> places{Vec3(-5.5f, 0, 2.4f),  Vec3(0.2f, 0, 2.9f),   Vec3(5.6f, 0, 2.2f),
                                     Vec3(-5.2f, 0, -2.6f), Vec3(-0.3f, 0, -2.2f), Vec3(5.3f, 0, -2.8f)};
    const std::array<float, 6> turns{12.0f, -20.0f, 33.0f, -8.0f, 24.0f, -35.0f};
    for (size_t i = 0; i < 6; ++i) {
        // On the tray's floor, 0.05 up, as if come to rest: nothing settles on the first frames.
        const Vec3 position = places[i] + Vec3(0.0f, 0.05f + layout.dieSize * 0.5f, 0.0f);
        // 5 shares no factor with 6, so i * 5 + 2 visits each face index once: 2, 1, 0, 5, 4, 3.
        view.dice[i] =
            &AddDie(scene, meshes, looks[i], position, FaceUpRotation(faces[(i * 5 + 2) % 6], turns[i]),
                    &root, "Menu Die " + std::to_string(i + 1));
    }
    return view;
}

Entity& AddDie(Scene& scene, const SetPieceMeshes& meshes, const Material& look, const Vec3& position,
               const Quat& rotation, Entity* parent, const std::string& name) {
    Entity& die = AddPiece(scene, parent, name, meshes.die, look, position, rotation);
    auto& renderer = *die.GetComponent<MeshRenderer>();
    renderer.proxyMesh = meshes.dieProxy;
    renderer.farMesh = meshes.dieFar;
    renderer.farBelowPixels = FAR_DIE_BELOW_PIXELS;
    return die;
}

Quat FaceUpRotation(const Vec3& faceDirection, float turnDegrees) {
    // The right-hand rotation applies first: it brings the face to the top, and a turn about up
    // then leaves it there.
    return glm::angleAxis(glm::radians(turnDegrees), VEC_UP) * FromToRotation(faceDirection, VEC_UP);
}

}  // namespace sixdice::render
