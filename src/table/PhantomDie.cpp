/*
 * Mirrors a followed die onto its phantom. AssignFollowObject stores the die and its id, and
 * Update resolves them again each frame, then copies the layer and turns the die's visible and
 * selected flags into the draw state that the renderer reads. Look goes through the same live
 * lookup, so neither touches a die that is gone.
 */
#include "table/PhantomDie.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "table/DieAppearance.h"
#include "table/DieStateController.h"
#include "table/EffectsController.h"

namespace sixdice {

void PhantomDie::AssignFollowObject(Entity* follow) {
    followObject = follow;
    // Id 0 stands for no followed die and makes the lookup return null.
    followId = follow != nullptr ? follow->Id() : 0;
    dieNetworkHandler = follow != nullptr ? follow->GetComponent<DieStateController>() : nullptr;
}

Entity* PhantomDie::GetFollowObject() const {
    return LiveFollowObject();
}

Entity* PhantomDie::LiveFollowObject() const {
    // The real die may be gone before its phantom; an id cannot point at a newer entity.
    Entity* found = followId != 0 ? GetScene().FindEntity(followId) : nullptr;
    // The stored pointer is only compared, not dereferenced, so it may be stale here.
    return found == followObject ? found : nullptr;
}

const CollectibleDie* PhantomDie::Look() const {
    const Entity* follow = LiveFollowObject();
    const auto* appearance = follow != nullptr ? follow->GetComponent<DieAppearance>() : nullptr;
    return appearance != nullptr ? appearance->AppliedLook() : nullptr;
}

// Maps 0..255 to 0..1: the default tint 255, 128, 128, 255 becomes about 1, 0.5, 0.5, 1.
Vec4 PhantomDie::ToVec4(Color32 color) {
    return Vec4(color.r, color.g, color.b, color.a) / 255.0f;
}

Vec4 PhantomDie::TintedColor(const Vec4& materialColor) const {
    return materialColor * ToVec4(tintColor);
}

void PhantomDie::Update() {
    Entity* follow = LiveFollowObject();
    // With the die gone the pointers are cleared, while the layer and draw state stay as last set.
    if (follow == nullptr) {
        followObject = nullptr;
        dieNetworkHandler = nullptr;
        return;
    }
    // Fetched anew each frame, so a state controller added or removed after assignment is noticed;
    // without one the phantom is neither drawn nor selected.
    dieNetworkHandler = follow->GetComponent<DieStateController>();
    const bool isVisible = dieNetworkHandler != nullptr && dieNetworkHandler->isVisible;
    const bool isSelected = dieNetworkHandler != nullptr && dieNetworkHandler->isSelected;
    GetEntity().layer = follow->layer;
    drawState.drawn = isVisible;
    // Outline is the fallback when no EffectsController exists.
    const DieSelectEffectsType effect = EffectsController::main != nullptr
                                            ? EffectsController::main->dieSelectEffectsType
                                            : DieSelectEffectsType::Outline;
    switch (effect) {
        case DieSelectEffectsType::Emission:
            drawState.emissionKeyword = isSelected;
            break;
        case DieSelectEffectsType::Tint:
            drawState.tintMaterial = isSelected;
            break;
        case DieSelectEffectsType::Outline:
        default:
            drawState.outlineEnabled = isSelected;
            break;
    }
}

}  // namespace sixdice
