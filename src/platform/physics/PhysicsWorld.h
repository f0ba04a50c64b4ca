#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace sixdice {

class BoxCollider;
class RigidBody;
struct PhysicsObject;

using LayerMask = std::uint32_t;
inline constexpr LayerMask ALL_LAYERS = 0xffffffffu;
inline constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

// Which colliders a ray may meet at all; the others it passes through.
using RaycastFilter = std::function<bool(const Entity&)>;

struct RaycastHit {
    Entity* entity = nullptr;
    BoxCollider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedStep = 1.0f / 60.0f;
    // A body falls asleep once its speeds stayed under these for sleepDelay seconds. Trap: Bullet keeps
    // the delay process-wide, so the world created last sets it for all.
    float sleepLinearVelocity = 0.8f;
    float sleepAngularVelocity = 1.0f;
    float sleepDelay = 2.0f;
    int solverIterations = 10;
};

// The rigid-body simulation of one scene, over Bullet. It steps in the scene's physics phase at a
// fixed rate taken from scaled time, keeps entity transforms and bodies in sync both ways (code moves
// entities, the step moves awake dynamic bodies), and calls PhysicsListener components after each
// step. Destroy it before its scene.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene, const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of a scene, or null; colliders and bodies find theirs here.
    static PhysicsWorld* Of(const Scene& scene);

    Scene& GetScene() const { return scene_; }
    const PhysicsSettings& Settings() const { return settings_; }

    // Takes as many fixed steps as `deltaTime` (plus the carried remainder) holds.
    void Advance(float deltaTime);
    // One fixed step with its callbacks.
    void Step();
    std::uint64_t StepCount() const { return stepCount_; }
    double SimulatedSeconds() const { return static_cast<double>(stepCount_) * settings_.fixedStep; }

    // Nearest hit along the ray within maxDistance on the given layers (triggers included unless
    // told otherwise), among the colliders `accept` takes when it is given.
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      LayerMask layerMask = ALL_LAYERS, bool hitTriggers = true,
                                      const RaycastFilter& accept = {});

private:
    friend class BoxCollider;
    friend class RigidBody;
    struct Impl;

    void AddCollider(BoxCollider& collider);
    void RemoveCollider(BoxCollider& collider);
    void RebuildFor(Entity& entity);
    void ForgetBody(RigidBody& body);
    // Builds pending colliders and pushes code-moved entities into the simulation.
    void Flush();
    void FlushObject(PhysicsObject& object);
    PhysicsObject* ObjectOf(const RigidBody& body);
    void ApplyKinematic(PhysicsObject& object);
    void ApplyBodySettings(PhysicsObject& object);

    Scene& scene_;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
    Scene::SystemId systemId_ = 0;
    double carried_ = 0.0;
    std::uint64_t stepCount_ = 0;
};

}  // namespace sixdice
