#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice {

class BoxCollider;
class PhysicsWorld;
struct PhysicsObject;

// Dynamics of the BoxCollider on the same entity. Kinematic bodies are moved by code only; a
// kinematic body that code has not moved since the last step counts as asleep. All vectors are
// in world space.
class RigidBody : public Component {
public:
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Drag as game tools give it: each step scales the velocity by 1 / (1 + drag * dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    // Swept tests against static geometry, so a fast body never tunnels through a wall.
    bool ContinuousCollision() const { return continuousCollision_; }
    void SetContinuousCollision(bool enabled);

    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);

    // Momentum and angular momentum changes; no effect on a kinematic body.
    void AddImpulse(const Vec3& impulse);
    void AddAngularImpulse(const Vec3& angularImpulse);
    // Velocity changes regardless of mass; no effect on a kinematic body.
    void AddVelocityChange(const Vec3& deltaVelocity);
    void AddAngularVelocityChange(const Vec3& deltaAngularVelocity);

    Vec3 Velocity() const;
    Vec3 AngularVelocity() const;
    void SetVelocity(const Vec3& velocity);
    void SetAngularVelocity(const Vec3& angularVelocity);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    BoxCollider* Collider() const;
    PhysicsWorld* World() const { return world_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsObject* Object() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool continuousCollision_ = true;
    bool kinematic_ = false;
    PhysicsWorld* world_ = nullptr;
    PhysicsObject* object_ = nullptr;  // once the world has built the body
};

}  // namespace sixdice
