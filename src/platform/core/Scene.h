#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Entity.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Random.h"

namespace sixdice {

// The clock of the current frame. Scaled time stops when the time scale is 0; real time never does.
struct FrameTime {
    double time = 0.0;           // scaled seconds since the scene started
    double realTime = 0.0;       // unscaled seconds since the scene started
    float deltaTime = 0.0f;      // scaled, capped at MAX_DELTA_TIME
    float realDeltaTime = 0.0f;  // unscaled
    float timeScale = 1.0f;
    std::uint64_t frameCount = 0;
};

// Services that run at fixed points of the frame (events, network, physics, rendering).
enum class FramePhase { PlatformEvents, NetworkReceive, Physics, NetworkSend, Render };

// One frame on one thread:
//  1 clock, 2 platform events, 3 network receive, 4 Start then Update, 5 due tasks, 6 physics,
//  7 end-of-frame tasks and deferred destruction, 8 network send, 9 render.
class Scene {
public:
    // A hitch must not turn into a burst of physics steps.
    static constexpr float MAX_DELTA_TIME = 1.0f / 3.0f;

    explicit Scene(Clock& clock, std::uint64_t seed = 0);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Entity& CreateEntity(std::string name, Entity* parent = nullptr);
    // Deferred to the end of the frame; children go with their parent.
    void Destroy(Entity& entity);
    void Destroy(Component& component);
    // The entity a handle names, or nullptr once it is gone or going.
    Entity* Get(EntityHandle handle) const;
    bool IsAlive(EntityHandle handle) const { return Get(handle) != nullptr; }
    Entity* FindEntity(std::uint64_t id) const;
    Entity* Find(std::string_view name) const;
    Entity* FindWithTag(std::string_view tag) const;
    std::vector<Entity*> FindAllWithTag(std::string_view tag) const;
    const std::vector<std::unique_ptr<Entity>>& Entities() const { return entities_; }

    // First component of type T on any live entity, in creation order.
    template <class T>
    T* FindComponent() const {
        for (const auto& entity : entities_) {
            if (!entity->IsDestroyed()) {
                if (T* found = entity->GetComponent<T>()) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    // Runs `add`, which adds components to `entities`, and wakes them only once all are added.
    void AddComponentsDeferred(const std::vector<Entity*>& entities, const std::function<void()>& add);

    void Tick();

    const FrameTime& Time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }
    Random& GetRandom() { return random_; }
    TaskScheduler& Tasks() { return tasks_; }
    Clock& GetClock() const { return clock_; }
    // Grows with every change of any entity's local pose here, so the newest change has the largest.
    std::uint64_t NextPoseStamp() { return ++lastPoseStamp_; }

    using SystemId = std::uint64_t;
    SystemId AddSystem(FramePhase phase, std::function<void()> run);
    void RemoveSystem(SystemId id);

private:
    friend class Entity;
    friend class Component;

    struct System {
        SystemId id;
        FramePhase phase;
        std::function<void()> run;
    };

    void RegisterComponent(Component& component);
    void RunPhase(FramePhase phase);
    void StartAndUpdate();
    void DestroyPending();
    void DestroyNow(Entity& entity);
    void DestroyComponentNow(Component& component);
    void AdvanceClock();
    EntityHandle TakeSlot(Entity& entity);
    void FreeSlot(const Entity& entity);

    Clock& clock_;
    Random random_;
    TaskScheduler tasks_;
    FrameTime time_;
    double lastRealTime_ = 0.0;
    std::uint64_t lastEntityId_ = 0;
    std::uint64_t lastPoseStamp_ = 0;
    std::vector<std::unique_ptr<Entity>> entities_;
    struct Slot {
        Entity* entity = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Component*> components_;  // live components in creation order
    std::vector<Entity*> pendingEntityDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<System> systems_;
    SystemId lastSystemId_ = 0;
};

}  // namespace sixdice
