/*
 * Walks the scene's active entities on each call, gathers tappable buttons and loose texts into
 * two JSON arrays, and returns the line only if it differs from the last one returned. Entities
 * are taken in scene order, so the same elements in another order count as a change.
 */
#include "app/game/ScreenReport.h"

#include <nlohmann/json.hpp>

#include "app/game/GameWorld.h"
#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {

namespace {

// Pages parked beside the screen keep their elements alive.
bool OnScreen(const std::optional<Vec2>& at, Vec2 screen) {
    // The far edges are outside: on a screen 540 wide, x = 539.5 is on it and x = 540 is not. An
    // entity without a screen point counts as off screen.
    return at && at->x >= 0.0f && at->y >= 0.0f && at->x < screen.x && at->y < screen.y;
}

// The search starts at the entity itself and climbs to the root. It keeps a button's label out of
// the texts, even when the button is disabled and so not listed either.
bool InsideButton(const Entity& entity) {
    for (const Entity* up = &entity; up != nullptr; up = up->Parent()) {
        if (up->GetComponent<ui2d::Button>() != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ScreenReport::Step(Vec2 screen) {
    nlohmann::json buttons = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::array();
    for (const std::unique_ptr<Entity>& entity : world_.GetScene().Entities()) {
        if (!entity->ActiveInHierarchy()) {
            continue;
        }
        // A page on its way in or out takes no taps yet: the report waits until it is in place.
        if (const auto* showable = entity->GetComponent<CanvasShowable>();
            showable != nullptr && showable->IsMoving()) {
            // Drops what was gathered so far and leaves last_ alone, so the first frame at rest is
            // compared with the last line really returned.
            return {};
        }
        if (const auto* button = entity->GetComponent<ui2d::Button>()) {
            const std::optional<Vec2> at = world_.ScreenPointOf(*entity);
            // OnScreen is false for a missing point, which makes reading at->x below valid.
            if (button->Interactable() && OnScreen(at, screen)) {
                const auto* label = entity->GetComponentInChildren<ui2d::TextLabel>();
                buttons.push_back({{"label", label != nullptr ? label->text : std::string()},
                                   {"x", static_cast<int>(at->x)},
                                   {"y", static_cast<int>(at->y)}});
            }
        } else if (const auto* label = entity->GetComponent<ui2d::TextLabel>()) {
            if (!label->text.empty() && !InsideButton(*entity) &&
                OnScreen(world_.ScreenPointOf(*entity), screen)) {
                texts.push_back(label->text);
            }
        }
    }
    std::string line = nlohmann::json{{"buttons", buttons}, {"texts", texts}}.dump();
    if (line == last_) {
        return {};
    }
    last_ = line;
    return line;
}

}  // namespace sixdice::game
