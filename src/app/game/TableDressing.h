#pragma once

#include "platform/core/Component.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SetPieces.h"

namespace sixdice {

class BoardGroupManager;
class DieLooks;

namespace game {

class HudLayout;

// What the match leaves to the renderer: every phantom die gets a mesh in its die's look and shows
// its drawn state (shown, and selected by this device's effect), every bust plank a plank mesh, and
// the table's printed boards show what the score boards hold.
class TableDressing : public Component {
public:
    BoardGroupManager* boards = nullptr;
    Entity* phantomDiceContainer = nullptr;
    Entity* realDiceContainer = nullptr;
    render::TableView* view = nullptr;
    DieLooks* dieLooks = nullptr;
    render::MeshHandle dieProxy;
    render::MeshHandle plankMesh;
    // Where the score boards are drawn: a die carried across one is not drawn over it. May be null.
    const HudLayout* hud = nullptr;
    // World units from the table's centre line to the outside of a side rail.
    float tableHalfWidth = 12.0f;

protected:
    // After the phantoms' own step, so the mesh shows this frame's state.
    void Update() override;

private:
    void DressPhantom(Entity& phantom);
    void DressPlank(Entity& plank);
    bool OverABoard(const Entity& die) const;
    void MirrorBoards();
};

}  // namespace game
}  // namespace sixdice
