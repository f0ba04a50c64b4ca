#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "table/EntityCopy.h"

namespace sixdice {

class Entity;
struct EntityTemplate;

// Makes this die's phantom, the local copy under the phantom-dice container that the player sees and
// taps, and keeps it on the die's local pose. Turning the phantom container thus turns the view of
// the table without touching the physics.
class MakePhantom : public Component {
public:
    static constexpr const char* PHANTOM_SUFFIX = " (phantom)";

    // May be empty: the phantom is then a copy of the die itself, stripped of its components.
    const EntityTemplate* phantomTemplate = nullptr;
    Entity* phantomObject = nullptr;
    // The board group's container for phantoms on this peer; set where the die is built.
    Entity* phantomDiceContainer = nullptr;
    // How the visible parts (mesh, outline) are copied; without copiers only the entities are.
    std::vector<ComponentCopier> componentCopiers;

    FrameTask _BuildPhantom();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Entity* LivePhantom() const;

    std::uint64_t phantomId = 0;
};

}  // namespace sixdice
