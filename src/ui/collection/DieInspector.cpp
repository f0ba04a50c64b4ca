/*
 * Shows one die in a model view and turns it by an angular velocity that Spin adds to and Update
 * applies and damps.
 */
#include "ui/collection/DieInspector.h"

#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/ModelView.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/CollectibleDie.h"
#include "ui/menu/DieLooks.h"

namespace sixdice {

void DieInspector::Start() {
    if (view != nullptr) {
        startingRotation = view->rotation;
    }
    // A name already set by an earlier ChangeDie is kept.
    if (nameText != nullptr && nameText->text.empty()) {
        nameText->text = emptyText;
    }
}

void DieInspector::Update() {
    if (view == nullptr) {
        return;
    }
    const float dt = GetScene().Time().realDeltaTime;
    const float speed = glm::length(angularVelocity);
    // Also keeps the division by `speed` below away from zero.
    if (speed > 1e-4f) {
        view->rotation = glm::normalize(glm::angleAxis(speed * dt, angularVelocity / speed) * view->rotation);
        // Exponential decay does not depend on frame rate: two steps of 0.5 s slow the die as much
        // as one of 1 s, to about 20%.
        angularVelocity *= std::exp(-SPIN_DAMPING * dt);
    }
}

void DieInspector::ResetRotation() {
    angularVelocity = Vec3(0.0f);
    if (view != nullptr) {
        view->rotation = startingRotation;
    }
}

void DieInspector::ChangeDie(const CollectibleDie* newDie) {
    if (view != nullptr) {
        view->GetEntity().SetActive(newDie != nullptr);
    }
    if (nameText != nullptr) {
        nameText->text = newDie != nullptr ? newDie->name : emptyText;
    }
    if (newDie == nullptr) {
        ResetRotation();
        return;
    }
    if (view != nullptr && dieLooks != nullptr) {
        dieLooks->Apply(*view, *newDie);
    }
    // Added to any spin still left; from rest it gives about 2.28 radians per second.
    Spin(Vec3(0.6f, 2.2f, 0.0f));
}

void DieInspector::Spin(const Vec3& impulse) {
    angularVelocity += impulse;
}

}  // namespace sixdice
