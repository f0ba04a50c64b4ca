#pragma once

// Private to the physics platform: the only header besides the .cpp files that includes Bullet.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace sixdice {

class BoxCollider;
class Component;
class PhysicsListener;
class RigidBody;

// What a trigger's last exact test found for one body, and the two poses it was made at.
struct OverlapMemo {
    std::uint64_t otherId = 0;
    btTransform triggerPose;
    btTransform otherPose;
    bool touching = false;
};

// The simulation side of one collider: a static object, a trigger (ghost) or a rigid body.
struct PhysicsObject {
    std::uint64_t id = 0;
    BoxCollider* collider = nullptr;
    RigidBody* body = nullptr;
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* rigid = nullptr;
    btGhostObject* ghost = nullptr;
    bool built = false;
    bool inWorld = false;
    // Pose of the entity as the simulation last saw it; a difference means code moved the entity.
    Vec3 syncedPosition{0.0f};
    Quat syncedRotation = IdentityQuat();
    std::uint64_t syncedPoseStamp = 0;  // the entity's WorldPoseStamp when the two poses were last alike
    bool movedSinceStep = false;
    bool movedInLastStep = false;
    Vec3 velocityBeforeStep{0.0f};
    bool asleepBeforeStep = false;
    std::vector<std::uint64_t> overlaps;    // for a trigger: ids inside it after the last step, sorted
    std::vector<OverlapMemo> overlapMemos;  // for a trigger: bodies whose boxes its bounds overlapped
    // The entity's listeners as of listenersVersion of its components.
    std::vector<std::pair<PhysicsListener*, const Component*>> listeners;
    std::uint64_t listenersVersion = ~std::uint64_t{0};
};

inline btVector3 ToBullet(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBullet(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBullet(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBullet(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace sixdice
