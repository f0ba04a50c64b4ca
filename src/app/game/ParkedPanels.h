#pragma once

#include <cstdint>
#include <map>

#include "platform/core/Component.h"

namespace sixdice {

namespace ui2d {
class CanvasGroup;
}

namespace game {

// A sliding panel parks just past the reference screen's edge; a taller or wider window would show
// it there. While a panel under `root` is hidden and still, it is neither drawn nor hit.
class ParkedPanels : public Component {
public:
    Entity* root = nullptr;

protected:
    void Update() override;

private:
    void Visit(Entity& entity);

    // Our own group on each panel, by the panel's entity id; the panel's other groups stay its own.
    std::map<std::uint64_t, ui2d::CanvasGroup*> groups_;
};

}  // namespace game
}  // namespace sixdice
