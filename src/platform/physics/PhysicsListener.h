#pragma once

#include "platform/core/Math.h"

namespace sixdice {

class BoxCollider;
class Entity;

// One touching pair as one of its two sides sees it.
struct Collision {
    Entity* other = nullptr;
    BoxCollider* otherCollider = nullptr;
    // This body's velocity minus the other's, taken before the step that produced the contact, so an
    // impact reports the speed it hit with rather than what the solver left.
    Vec3 relativeVelocity{0.0f};
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // points from the other body towards this one
};

// Implemented by components that want the physics step's callbacks for their entity. Callbacks run
// on the main thread right after each fixed step; enabled components on active entities only.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void OnCollisionEnter(const Collision&) {}
    // Every step the pair stays in contact while at least one of the two bodies is awake.
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(BoxCollider&) {}
    virtual void OnTriggerExit(BoxCollider&) {}
};

}  // namespace sixdice
