/*
 * Owns the entities and drives them through a frame: clock, incoming events, Start and Update, due
 * tasks, physics, destruction, then sending and drawing. Entities own their components, while
 * components_ lists the same objects as raw pointers in the order they registered. Destroy only
 * queues; the objects are taken down and freed together late in the tick, so pointers to them hold
 * until then. Flags on each component record which callbacks have run, so each step can be
 * repeated without calling one twice.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace sixdice {

Scene::Scene(Clock& clock, std::uint64_t seed) : clock_(clock), random_(seed) {
    // Makes the first frame measure its delta from construction rather than from the clock's zero.
    lastRealTime_ = clock_.Now();
}

Scene::~Scene() {
    // Tear down children before parents, and run every OnDestroy while the scene still exists.
    for (auto it = entities_.rbegin(); it != entities_.rend(); ++it) {
        Entity& entity = **it;
        for (auto& component : entity.components_) {
            if (!component->destroyed_) {
                DestroyComponentNow(*component);
            }
        }
    }
    components_.clear();
    entities_.clear();
}

Entity& Scene::CreateEntity(std::string name, Entity* parent) {
    entities_.push_back(std::unique_ptr<Entity>(new Entity(*this, ++lastEntityId_, std::move(name))));
    Entity& entity = *entities_.back();
    entity.handle_ = TakeSlot(entity);
    if (parent != nullptr) {
        entity.SetParent(parent, false);
    }
    return entity;
}

void Scene::Destroy(Entity& entity) {
    // A second request for the same entity is ignored. Until DestroyPending runs, the entity stays
    // alive and can still be found.
    if (!entity.destroyed_ && std::find(pendingEntityDestroy_.begin(), pendingEntityDestroy_.end(),
                                        &entity) == pendingEntityDestroy_.end()) {
        pendingEntityDestroy_.push_back(&entity);
    }
}

void Scene::Destroy(Component& component) {
    if (!component.destroyed_ && std::find(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end(),
                                           &component) == pendingComponentDestroy_.end()) {
        pendingComponentDestroy_.push_back(&component);
    }
}

Entity* Scene::Get(EntityHandle handle) const {
    if (handle.index >= slots_.size()) {
        return nullptr;
    }
    const Slot& slot = slots_[handle.index];
    // A handle is good only while its generation matches the slot's. Once an entity in slot 4 with
    // generation 7 is freed, the slot moves to 8, so the old {4, 7} gives null even after the slot
    // is reused. The destroyed_ test covers the time between teardown and FreeSlot.
    return slot.generation == handle.generation && slot.entity != nullptr && !slot.entity->destroyed_
               ? slot.entity
               : nullptr;
}

EntityHandle Scene::TakeSlot(Entity& entity) {
    // With no slot to reuse, a new one is added and listed as free, so both cases take their index
    // from the same place below.
    if (freeSlots_.empty()) {
        freeSlots_.push_back(static_cast<std::uint32_t>(slots_.size()));
        slots_.emplace_back();
    }
    const std::uint32_t index = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[index].entity = &entity;
    return {index, slots_[index].generation};
}

void Scene::FreeSlot(const Entity& entity) {
    Slot& slot = slots_[entity.handle_.index];
    slot.entity = nullptr;
    // Generation 0 stays the empty handle's, even after a wrap.
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    freeSlots_.push_back(entity.handle_.index);
}

Entity* Scene::FindEntity(std::uint64_t id) const {
    // Ids only grow and removal keeps the order, so the list is sorted by id.
    const auto it = std::lower_bound(
        entities_.begin(), entities_.end(), id,
        [](const std::unique_ptr<Entity>& e, std::uint64_t wanted) { return e->id_ < wanted; });
    return it != entities_.end() && (*it)->id_ == id && !(*it)->destroyed_ ? it->get() : nullptr;
}

Entity* Scene::Find(std::string_view name) const {
    for (const auto& entity : entities_) {
        if (entity->name == name && !entity->destroyed_) {
            return entity.get();
        }
    }
    return nullptr;
}

Entity* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& entity : entities_) {
        // Unlike Find, the tag searches skip inactive entities. The first match is the oldest, as
        // entities_ keeps creation order.
        if (entity->tag == tag && !entity->destroyed_ && entity->ActiveInHierarchy()) {
            return entity.get();
        }
    }
    return nullptr;
}

std::vector<Entity*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<Entity*> found;
    for (const auto& entity : entities_) {
        if (entity->tag == tag && !entity->destroyed_ && entity->ActiveInHierarchy()) {
            found.push_back(entity.get());
        }
    }
    return found;
}

Scene::SystemId Scene::AddSystem(FramePhase phase, std::function<void()> run) {
    systems_.push_back(System{++lastSystemId_, phase, std::move(run)});
    return lastSystemId_;
}

void Scene::RemoveSystem(SystemId id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void Scene::AddComponentsDeferred(const std::vector<Entity*>& entities, const std::function<void()>& add) {
    // Holds Awake back while add() runs, so components added together can find each other when
    // they wake.
    for (Entity* entity : entities) {
        entity->deferAwake_ = true;
    }
    add();
    for (Entity* entity : entities) {
        entity->deferAwake_ = false;
    }
    for (Entity* entity : entities) {
        // Indexed, and the size read anew each time, because Awake may add components and move the
        // vector's storage. The component itself stays put, being held by pointer.
        for (size_t i = 0; i < entity->components_.size(); ++i) {
            Component& c = *entity->components_[i];
            if (!c.awoken_ && !c.destroyed_) {
                c.awoken_ = true;
                c.Awake();
            }
        }
    }
    // A separate pass, so Awake has run on the whole group before this enables any of it. The
    // enableCalled_ test leaves out components that were already enabled on the way.
    for (Entity* entity : entities) {
        for (size_t i = 0; i < entity->components_.size(); ++i) {
            Component& c = *entity->components_[i];
            if (c.awoken_ && !c.destroyed_ && c.enabled_ && !c.enableCalled_ && entity->ActiveInHierarchy()) {
                c.enableCalled_ = true;
                c.OnEnable();
            }
        }
    }
}

void Scene::RegisterComponent(Component& component) {
    components_.push_back(&component);
}

void Scene::RunPhase(FramePhase phase) {
    // Copy: a system may add or remove systems while it runs.
    const std::vector<System> systems = systems_;
    for (const System& system : systems) {
        if (system.phase == phase) {
            system.run();
        }
    }
}

void Scene::AdvanceClock() {
    clock_.OnFrame();
    const double now = clock_.Now();
    // A clock that steps back counts as no time passed, so realTime does not decrease.
    const double realDelta = std::max(0.0, now - lastRealTime_);
    lastRealTime_ = now;
    time_.realDeltaTime = static_cast<float>(realDelta);
    time_.realTime += realDelta;
    // The cap applies before the scale, so a long stall moves the game by at most MAX_DELTA_TIME
    // times timeScale. realTime still gets the whole stall, and goes on when a timeScale of 0
    // stops time.
    time_.deltaTime = std::min(static_cast<float>(realDelta), MAX_DELTA_TIME) * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    tasks_.SetTimes({time_.time, time_.realTime, time_.frameCount});
}

void Scene::StartAndUpdate() {
    // Start runs for everything awake and enabled, including components a Start adds.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->started_ && c->awoken_ && !c->destroyed_ && c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
    // Components added during Update start next frame.
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->started_ && !c->destroyed_ && c->IsActiveAndEnabled()) {
            c->Update();
        }
    }
}

void Scene::Tick() {
    AdvanceClock();
    RunPhase(FramePhase::PlatformEvents);
    RunPhase(FramePhase::NetworkReceive);
    StartAndUpdate();
    // The order matters here: tasks resume after Update has run, and end-of-frame tasks still see
    // objects destroyed during this frame. Sending and drawing come after DestroyPending, so they
    // work on what is left.
    tasks_.ResumeDue();
    RunPhase(FramePhase::Physics);
    tasks_.ResumeEndOfFrame();
    DestroyPending();
    RunPhase(FramePhase::NetworkSend);
    RunPhase(FramePhase::Render);
}

void Scene::DestroyComponentNow(Component& component) {
    if (component.destroyed_) {
        return;
    }
    // OnDisable is paired with an earlier OnEnable and runs while the component does not yet count
    // as destroyed. The flag is cleared first, so the pair cannot be closed twice.
    if (component.enableCalled_) {
        component.enableCalled_ = false;
        component.OnDisable();
    }
    // Set before OnDestroy, so a component that asks for its own destruction there is not queued
    // again.
    component.destroyed_ = true;
    component.entity_->ForgetFoundComponents();
    if (component.awoken_) {
        component.OnDestroy();
    }
    tasks_.StopAll(&component);
}

void Scene::DestroyNow(Entity& entity) {
    if (entity.destroyed_) {
        return;
    }
    // Children first, as their components may still talk to the parent's while going.
    const std::vector<Entity*> children = entity.children_;
    for (Entity* child : children) {
        DestroyNow(*child);
    }
    for (auto& component : entity.components_) {
        DestroyComponentNow(*component);
    }
    entity.destroyed_ = true;
}

void Scene::DestroyPending() {
    if (pendingEntityDestroy_.empty() && pendingComponentDestroy_.empty()) {
        return;
    }
    // OnDestroy may ask for more destruction; keep going until nothing is left.
    while (!pendingEntityDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // The queue is swapped out before the loop, so requests made by callbacks land in a fresh
        // one and are handled in the next round. Nothing is freed until all rounds are done, which
        // keeps the queued pointers valid even when an entity and its own component were both
        // queued.
        const std::vector<Component*> components = std::exchange(pendingComponentDestroy_, {});
        for (Component* component : components) {
            DestroyComponentNow(*component);
        }
        const std::vector<Entity*> entities = std::exchange(pendingEntityDestroy_, {});
        for (Entity* entity : entities) {
            DestroyNow(*entity);
        }
    }
    // This list goes first: it reads destroyed_ through raw pointers, and the next loop frees the
    // components they point to.
    std::erase_if(components_, [](const Component* c) { return c->destroyed_; });
    for (auto& entity : entities_) {
        std::erase_if(entity->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
    // Surviving parents drop their dead children while both objects still exist. A parent that is
    // itself destroyed is skipped, as it goes too.
    for (auto& entity : entities_) {
        if (entity->destroyed_ && entity->parent_ != nullptr && !entity->parent_->destroyed_) {
            std::erase(entity->parent_->children_, entity.get());
        }
    }
    std::erase_if(entities_, [this](const std::unique_ptr<Entity>& e) {
        if (e->destroyed_) {
            // The handle is read from the entity, so the slot is released just before the entity
            // is freed. From here on, old handles to it no longer resolve.
            FreeSlot(*e);
        }
        return e->destroyed_;
    });
}

}  // namespace sixdice
