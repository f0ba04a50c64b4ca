#pragma once

#include <string>

#include "platform/core/FrameTask.h"

namespace sixdice {

class Entity;
class Scene;

// Behaviour attached to an entity. The scene calls Awake when the component is added (after the whole
// entity is built when it comes from a template), Start before its first Update, Update every frame
// while it is enabled and its entity is active, and OnDestroy when it is destroyed at the end of a frame.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Entity& GetEntity() const { return *entity_; }
    Scene& GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an entity that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    TaskHandle StartTask(FrameTask task, std::string name = {});
    void StopAllTasks();
    size_t RunningTaskCount() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Entity;
    friend class Scene;

    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

}  // namespace sixdice
