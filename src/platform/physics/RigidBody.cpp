/*
 * Gives game code its handle on a Bullet rigid body that the scene's PhysicsWorld builds. Awake
 * finds the world and asks it to rebuild the entity; from then on nearly every call goes through
 * Object(), which yields the live body or null. Settings are kept in fields, so they hold even
 * while there is no body. Velocities live only in Bullet, so without a body writes to them are
 * dropped and reads give zero.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace sixdice {

void RigidBody::Awake() {
    world_ = PhysicsWorld::Of(GetScene());
    if (world_ != nullptr) {
        world_->RebuildFor(GetEntity());
    }
}

// The world has to drop its link to this component before the memory goes; with no world found in
// Awake there is nothing to undo.
void RigidBody::OnDestroy() {
    if (world_ != nullptr) {
        world_->ForgetBody(*this);
    }
}

BoxCollider* RigidBody::Collider() const {
    return GetEntity().GetComponent<BoxCollider>();
}

// Null when there is no world, no object, or an object without a Bullet body, so callers may use
// rigid after this one check.
PhysicsObject* RigidBody::Object() const {
    if (world_ == nullptr) {
        return nullptr;
    }
    PhysicsObject* object = world_->ObjectOf(*this);
    return object != nullptr && object->rigid != nullptr ? object : nullptr;
}

// The field is written first because ApplyBodySettings gets only the object, not the new value.
// The other setters keep the same order.
void RigidBody::SetMass(float mass) {
    mass_ = mass;
    if (PhysicsObject* o = Object()) {
        world_->ApplyBodySettings(*o);
    }
}

void RigidBody::SetDrag(float drag) {
    drag_ = drag;
    if (PhysicsObject* o = Object()) {
        world_->ApplyBodySettings(*o);
    }
}

void RigidBody::SetAngularDrag(float angularDrag) {
    angularDrag_ = angularDrag;
    if (PhysicsObject* o = Object()) {
        world_->ApplyBodySettings(*o);
    }
}

void RigidBody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (PhysicsObject* o = Object()) {
        world_->ApplyBodySettings(*o);
    }
}

void RigidBody::SetContinuousCollision(bool enabled) {
    continuousCollision_ = enabled;
    if (PhysicsObject* o = Object()) {
        world_->ApplyBodySettings(*o);
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    // An unchanged flag must not reach ApplyKinematic, so repeated calls cost nothing.
    if (kinematic_ == kinematic) {
        return;
    }
    kinematic_ = kinematic;
    if (PhysicsObject* o = Object()) {
        world_->ApplyKinematic(*o);
    }
}

void RigidBody::AddImpulse(const Vec3& impulse) {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    // Bullet does not integrate a sleeping body, so it is woken before the impulse goes in.
    o->rigid->activate(true);
    // Bullet scales by inverse mass: an impulse of (0, 4, 0) on a body of mass 2 adds 2 to its
    // upward speed.
    o->rigid->applyCentralImpulse(ToBullet(impulse));
}

void RigidBody::AddAngularImpulse(const Vec3& angularImpulse) {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    o->rigid->activate(true);
    o->rigid->applyTorqueImpulse(ToBullet(angularImpulse));
}

void RigidBody::AddVelocityChange(const Vec3& deltaVelocity) {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    o->rigid->activate(true);
    // Adding to the current velocity leaves mass out, and several calls between two steps add up.
    o->rigid->setLinearVelocity(o->rigid->getLinearVelocity() + ToBullet(deltaVelocity));
}

void RigidBody::AddAngularVelocityChange(const Vec3& deltaAngularVelocity) {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    o->rigid->activate(true);
    o->rigid->setAngularVelocity(o->rigid->getAngularVelocity() + ToBullet(deltaAngularVelocity));
}

Vec3 RigidBody::Velocity() const {
    const PhysicsObject* o = Object();
    return o != nullptr ? FromBullet(o->rigid->getLinearVelocity()) : Vec3(0.0f);
}

Vec3 RigidBody::AngularVelocity() const {
    const PhysicsObject* o = Object();
    return o != nullptr ? FromBullet(o->rigid->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::SetVelocity(const Vec3& velocity) {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    o->rigid->activate(true);
    o->rigid->setLinearVelocity(ToBullet(velocity));
}

void RigidBody::SetAngularVelocity(const Vec3& angularVelocity) {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    o->rigid->activate(true);
    o->rigid->setAngularVelocity(ToBullet(angularVelocity));
}

bool RigidBody::IsSleeping() const {
    const PhysicsObject* o = Object();
    if (o == nullptr) {
        // Without a body, a kinematic component counts as asleep and a dynamic one as awake.
        return kinematic_;
    }
    if (kinematic_) {
        // Object() has just folded any move by code into movedSinceStep.
        return !o->movedInLastStep && !o->movedSinceStep;
    }
    return o->rigid->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Sleep() {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    // Speeds are cleared first; otherwise the body would carry on with its old motion once woken.
    o->rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    o->rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    o->rigid->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    PhysicsObject* o = Object();
    if (o == nullptr || kinematic_) {
        return;
    }
    o->rigid->activate(true);
}

}  // namespace sixdice
