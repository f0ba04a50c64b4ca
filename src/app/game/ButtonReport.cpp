/*
 * Walks the scene's entities on each Step, writes the buttons that are active, interactable and
 * inside the window as one JSON line, and returns that line only when it differs from the last
 * one.
 */
#include "app/game/ButtonReport.h"

#include <nlohmann/json.hpp>

#include "app/game/GameWorld.h"
#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice::game {

std::string ButtonReport::Step(Vec2 screen) {
    nlohmann::json buttons = nlohmann::json::array();
    for (const std::unique_ptr<Entity>& entity : world_.GetScene().Entities()) {
        const auto* button = entity->GetComponent<ui2d::Button>();
        if (button == nullptr || !button->Interactable() || !entity->ActiveInHierarchy()) {
            continue;
        }
        const std::optional<Vec2> at = world_.ScreenPointOf(*entity);
        // Pages parked beside the screen keep their buttons alive.
        if (!at || at->x < 0.0f || at->y < 0.0f || at->x >= screen.x || at->y >= screen.y) {
            continue;
        }
        const auto* label = entity->GetComponentInChildren<ui2d::TextLabel>();
        buttons.push_back({{"label", label != nullptr ? label->text : std::string()},
                           {"x", static_cast<int>(at->x)},
                           {"y", static_cast<int>(at->y)}});
    }
    std::string line = nlohmann::json{{"buttons", buttons}}.dump();
    // Comparing the finished text means a new label, order or whole-pixel position each counts as
    // a change. The first call always returns a line, even with no buttons, because last_ starts
    // empty.
    if (line == last_) {
        return {};
    }
    last_ = line;
    return line;
}

}  // namespace sixdice::game
