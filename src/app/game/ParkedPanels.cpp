/*
 * Walks the entity tree under the root on each frame and switches each panel's added CanvasGroup
 * by whether the panel is parked.
 */
#include "app/game/ParkedPanels.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/CanvasGroup.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {

void ParkedPanels::Update() {
    if (root != nullptr) {
        Visit(*root);
    }
}

void ParkedPanels::Visit(Entity& entity) {
    if (const auto* panel = entity.GetComponent<CanvasShowable>()) {
        // An id seen for the first time inserts a null entry, so the group is added just once.
        ui2d::CanvasGroup*& group = groups_[entity.Id()];
        if (group == nullptr) {
            group = &entity.AddComponent<ui2d::CanvasGroup>();
        }
        // A panel sliding out still counts as visible until it stops.
        const bool parked = !panel->IsShowing() && !panel->IsMoving();
        group->alpha = parked ? 0.0f : 1.0f;
        group->blocksRaycasts = !parked;
    }
    for (Entity* child : entity.Children()) {
        Visit(*child);
    }
}

}  // namespace sixdice::game
