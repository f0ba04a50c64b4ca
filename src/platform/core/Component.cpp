/*
 * Tracks a component's enabled state and forwards its tasks to the scene's task runner, with the
 * component itself as the owner key.
 */
#include "platform/core/Component.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"

namespace sixdice {

Scene& Component::GetScene() const {
    return entity_->GetScene();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && entity_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Only the flag changes here; Entity reads it when the component awakes or the entity turns
    // active. Testing awoken_ first also avoids entity_, which is null until attachment.
    if (!awoken_ || destroyed_ || !entity_->ActiveInHierarchy()) {
        return;
    }
    if (enabled && !enableCalled_) {
        enableCalled_ = true;
        OnEnable();
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

TaskHandle Component::StartTask(FrameTask task, std::string name) {
    if (destroyed_) {
        return {};
    }
    return GetScene().Tasks().Start(this, std::move(task), std::move(name));
}

void Component::StopAllTasks() {
    GetScene().Tasks().StopAll(this);
}

size_t Component::RunningTaskCount() const {
    return GetScene().Tasks().RunningCount(this);
}

}  // namespace sixdice
