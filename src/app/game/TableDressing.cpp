/*
 * Turns match state into render state once a frame: it reads dice, planks and score texts and
 * writes meshes, materials and the printed boards. Update walks the phantom dice, then the bust
 * planks among the real dice, then the boards, and a container left null skips its part. A mesh is
 * made the first time its owner is seen, as a named child of it; later frames find that child by
 * name and refresh it.
 */
#include "app/game/TableDressing.h"

#include <cmath>

#include "app/game/HudLayout.h"
#include "match/BoardGroupManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/CollectibleDie.h"
#include "table/Constants.h"
#include "table/PhantomDie.h"
#include "ui/menu/DieLooks.h"

namespace sixdice::game {

namespace {
constexpr const char* MESH_NAME = "Die Mesh";

// Copies the words alone, so the printed text keeps its own size and colour. A null on either side
// leaves the target as it was.
void Mirror(const ui2d::TextLabel* from, render::WorldText* to) {
    if (from != nullptr && to != nullptr) {
        to->text = from->text;
    }
}
}  // namespace

void TableDressing::Update() {
    if (phantomDiceContainer != nullptr) {
        for (Entity* phantom : phantomDiceContainer->Children()) {
            DressPhantom(*phantom);
        }
    }
    if (realDiceContainer != nullptr) {
        for (Entity* entity : realDiceContainer->Children()) {
            if (entity->tag == Constants::TAGS::BUST_PLANK) {
                DressPlank(*entity);
            }
        }
    }
    MirrorBoards();
}

void TableDressing::DressPhantom(Entity& phantom) {
    const auto* die = phantom.GetComponent<PhantomDie>();
    const CollectibleDie* look = die != nullptr ? die->Look() : nullptr;
    // Until the die has a look there is nothing to draw, so no mesh child is made for it yet.
    if (look == nullptr || dieLooks == nullptr) {
        return;
    }
    Entity* mesh = phantom.FindChild(MESH_NAME);
    if (mesh == nullptr) {
        mesh = &phantom.GetScene().CreateEntity(MESH_NAME, &phantom);
        auto& renderer = mesh->AddComponent<render::MeshRenderer>();
        renderer.proxyMesh = dieProxy;
        // The outline starts switched off; the last line of this method decides each frame whether
        // it shows.
        mesh->AddComponent<render::Outline>().SetEnabled(false);
    }
    auto* renderer = mesh->GetComponent<render::MeshRenderer>();
    auto* outline = mesh->GetComponent<render::Outline>();
    const PhantomDrawState& state = die->DrawState();
    dieLooks->SetMeshes(*renderer, *look);
    // The material is rebuilt from the look every frame, so a tint or glow of an earlier frame is
    // gone as soon as its state flag drops.
    render::Material material = DieLooks::MaterialFor(look->material);
    if (state.tintMaterial) {
        material.color = die->TintedColor(material.color);
    }
    if (state.emissionKeyword) {
        material.SetColor(render::Material::EMISSION_COLOR_PROPERTY, PhantomDie::ToVec4(die->emissionColor));
        material.EnableKeyword(render::Material::EMISSION_KEYWORD);
    }
    renderer->material = material;
    // Dice carried off the table pass over a score board; the board's numbers stay readable.
    const bool drawn = state.drawn && !OverABoard(phantom);
    renderer->SetEnabled(drawn);
    outline->SetEnabled(drawn && state.outlineEnabled);
}

// Tests one point, the die's position projected onto the canvas, so a die that merely overlaps a
// board's edge still counts as clear of it. Without a HUD layout no die is over a board.
bool TableDressing::OverABoard(const Entity& die) const {
    if (hud == nullptr) {
        return false;
    }
    const Vec2 at = hud->CanvasPointOf(die.Position());
    for (size_t board = 0; board < 2; ++board) {
        if (hud->BoardRect(board).Contains(at.x, at.y)) {
            return true;
        }
    }
    return false;
}

void TableDressing::DressPlank(Entity& plank) {
    Entity* mesh = plank.FindChild("Plank Mesh");
    if (mesh == nullptr) {
        mesh = &plank.GetScene().CreateEntity("Plank Mesh", &plank);
        mesh->AddComponent<render::MeshRenderer>(plankMesh, render::SetPieceLooks::Plank());
    }
    // A plank parked beside the table, out of the picture, would lay its shadow on the felt.
    mesh->GetComponent<render::MeshRenderer>()->castShadows = std::abs(plank.Position().x) <= tableHalfWidth;
}

void TableDressing::MirrorBoards() {
    if (boards == nullptr || view == nullptr) {
        return;
    }
    // The board group already writes the local player's points into the near board's texts.
    const BoardText* texts[2] = {&boards->playerBoardText, &boards->opponentBoardText};
    // No swap is applied here; doing so would turn the boards round a second time on a swapped
    // table.
    for (size_t side = 0; side < 2; ++side) {
        Mirror(texts[side]->banked, view->boards[side].banked);
        Mirror(texts[side]->round, view->boards[side].round);
        Mirror(texts[side]->selected, view->boards[side].selected);
    }
    Mirror(boards->winningScoreText, view->winningScoreLabel);
}

}  // namespace sixdice::game
