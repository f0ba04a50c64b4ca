/*
 * Simulates a scene's box colliders with Bullet in fixed steps and reports touches and trigger
 * overlaps to listeners. A registered collider gets its Bullet object at the next flush, which
 * also teleports objects whose entity was moved by code. A step flushes, notes velocities and
 * sleep, lets Bullet run, copies poses back to the entities, compares touches and overlaps with
 * those of the step before, and calls listeners last. Ids that grow and are not reused tie
 * touches, overlaps and events to their objects, because listeners may destroy objects while
 * events are still waiting. Ray queries flush as well, so they see moves made since the last step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxOverlap.h"
#include "platform/physics/PhysicsListener.h"
#include "platform/physics/PhysicsObject.h"
#include "platform/physics/RigidBody.h"

namespace sixdice {

namespace {

// Our own filter groups, so a locked (kinematic) die still meets trigger volumes, which Bullet's
// default groups would hide from it.
constexpr int GROUP_DYNAMIC = 1;
constexpr int GROUP_STATIC = 2;
constexpr int GROUP_KINEMATIC = 4;
constexpr int GROUP_TRIGGER = 8;
constexpr int GROUP_QUERY = 16;
// Bullet pairs two objects when each one's group is in the other's mask, so a pairing has to be
// listed on both sides. Static and kinematic objects leave each other out, triggers leave out
// static colliders and other triggers, and everything meets queries.
constexpr int MASK_DYNAMIC = GROUP_DYNAMIC | GROUP_STATIC | GROUP_KINEMATIC | GROUP_TRIGGER | GROUP_QUERY;
constexpr int MASK_STATIC = GROUP_DYNAMIC | GROUP_QUERY;
constexpr int MASK_KINEMATIC = GROUP_DYNAMIC | GROUP_TRIGGER | GROUP_QUERY;
constexpr int MASK_TRIGGER = GROUP_DYNAMIC | GROUP_KINEMATIC | GROUP_QUERY;

// Manifold points stay until they drift past Bullet's breaking threshold; only nearer ones touch.
constexpr btScalar TOUCH_DISTANCE = 0.01f;
// Room for the exact test's rounding before a gap between boxes rules a touch out.
constexpr btScalar SEPARATION_SLACK = 0.001f;

// A function-local static is constructed on first use, so it does not depend on the start-up order
// of other globals. Worlds enter in their constructor and leave in their destructor.
std::vector<std::pair<const Scene*, PhysicsWorld*>>& Registry() {
    static std::vector<std::pair<const Scene*, PhysicsWorld*>> worlds;
    return worlds;
}

// Colliders without a material share one default instance, so the combine functions have a
// reference to read for any object, even one without an owner.
const PhysicMaterial& MaterialOf(const btCollisionObject* object) {
    static const PhysicMaterial DEFAULT_MATERIAL;
    const auto* owner = static_cast<const PhysicsObject*>(object->getUserPointer());
    if (owner != nullptr && owner->collider != nullptr && owner->collider->Material()) {
        return *owner->collider->Material();
    }
    return DEFAULT_MATERIAL;
}

// Bullet calls this through a global pointer when it adds a contact point; both sides' values and
// combine modes go in.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial& ma = MaterialOf(a);
    const PhysicMaterial& mb = MaterialOf(b);
    return PhysicMaterial::Combine(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial& ma = MaterialOf(a);
    const PhysicMaterial& mb = MaterialOf(b);
    return PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
}

// Multiplies the sizes of the scales up the parent chain and ignores signs: a local scale of 2
// under a parent scaled by -3 gives 6, so mirroring cannot produce a negative box.
Vec3 WorldScale(const Entity& entity) {
    Vec3 scale(1.0f);
    for (const Entity* e = &entity; e != nullptr; e = e->Parent()) {
        scale *= glm::abs(e->LocalScale());
    }
    return scale;
}

// Bullet's damping scales velocity by (1 - d)^dt; game tools' drag by 1 / (1 + drag * dt) per step.
float DampingFromDrag(float drag, float fixedStep) {
    // Without drag there is nothing to convert, and a zero step would divide by zero below.
    if (drag <= 0.0f || fixedStep <= 0.0f) {
        return 0.0f;
    }
    // The share of velocity left after one second: each step keeps 1 / (1 + drag * dt) and a
    // second has 1 / dt steps. With drag 1 and a step of 0.02 that is 1.02^-50, about 0.37, so the
    // damping is about 0.63; Bullet's (1 - 0.63)^0.02 then gives back the 0.98 per step that was
    // wanted.
    const double kept = std::pow(1.0 + static_cast<double>(drag) * fixedStep, -1.0 / fixedStep);
    return std::clamp(static_cast<float>(1.0 - kept), 0.0f, 1.0f);
}

// Static objects and triggers have no rigid body, so they fail here along with locked bodies.
bool IsDynamic(const PhysicsObject& o) {
    return o.rigid != nullptr && !o.rigid->isKinematicObject();
}

// Decides whether a lasting touch still reports stays. Objects without a rigid body count as
// asleep, so a die resting on a static floor goes quiet once the die sleeps.
bool IsAwake(const PhysicsObject& o) {
    if (o.rigid == nullptr) {
        return false;
    }
    // A locked body is judged by whether code moved it before the last step, not by Bullet's
    // activation state.
    if (o.rigid->isKinematicObject()) {
        return o.movedInLastStep;
    }
    // A body that merely wants to sleep still counts as awake; it has to have reached the sleeping
    // state.
    return o.rigid->getActivationState() != ISLAND_SLEEPING;
}

struct TouchCallback : btCollisionWorld::ContactResultCallback {
    TouchCallback() {
        m_collisionFilterGroup = GROUP_QUERY;
        m_collisionFilterMask = -1;
    }
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // The same distance limit as for contact events, so triggers and solid contacts agree on
        // how near a touch is.
        if (point.getDistance() <= TOUCH_DISTANCE) {
            touching = true;
        }
        return 0.0f;
    }
};

// Keeps a reference to the caller's filter, so the filter has to outlive the ray test.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
    LayerRayCallback(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers,
                     const RaycastFilter& filter)
        : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers), accept(filter) {
        m_collisionFilterGroup = GROUP_QUERY;
        m_collisionFilterMask = -1;
    }
    // Replaces Bullet's group test for rays. A refused object does not block the ray, which can
    // still hit what lies behind it. The caller's filter is asked last, after the cheap checks,
    // and an empty filter accepts everything.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* owner = static_cast<const PhysicsObject*>(object->getUserPointer());
        if (owner == nullptr || owner->collider == nullptr) {
            return false;
        }
        if (!hitTriggers && owner->ghost != nullptr) {
            return false;
        }
        const Entity& entity = owner->collider->GetEntity();
        return (LayerBit(entity.layer) & layerMask) != 0 && (!accept || accept(entity));
    }
    LayerMask layerMask;
    bool hitTriggers;
    const RaycastFilter& accept;
};

// Trigger overlaps are tested after the step on our own terms, so the narrow phase skips them.
class TriggerAwareDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // Refusing the pair here stops contact generation, but the pair stays in the broadphase cache,
    // which is what fills a ghost's list of overlapping objects.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
            b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT) {
            return false;
        }
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Whether the centre or a corner of a box (half extents `half`, placed by `pose` in the frame of a box
// centred at the origin with half extents `bounds`) lies in that box.
bool CorePointInside(const btVector3& bounds, const btTransform& pose, const btVector3& half) {
    // Points exactly on a face count as inside.
    auto inside = [&](const btVector3& p) {
        return btFabs(p.x()) <= bounds.x() && btFabs(p.y()) <= bounds.y() && btFabs(p.z()) <= bounds.z();
    };
    if (inside(pose.getOrigin())) {
        return true;
    }
    // The columns of the basis are the box's own axes seen from the bounds' frame; scaled by the
    // half extents, they lead from the centre to the faces.
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 x = basis.getColumn(0) * half.x();
    const btVector3 y = basis.getColumn(1) * half.y();
    const btVector3 z = basis.getColumn(2) * half.z();
    // The three bits of the counter pick the sign on each axis: corner 5 is binary 101, so it adds
    // x and z and subtracts y.
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 p = pose.getOrigin() + ((corner & 1) != 0 ? x : -x) + ((corner & 2) != 0 ? y : -y) +
                            ((corner & 4) != 0 ? z : -z);
        if (inside(p)) {
            return true;
        }
    }
    // False does not mean the boxes are apart: two long boxes can cross without a corner or centre
    // of one lying in the other. The caller has to go on to a full test.
    return false;
}

// Touching faces still count as contained, since the comparisons include equality.
bool Contains(const btVector3& outerMin, const btVector3& outerMax, const btVector3& innerMin,
              const btVector3& innerMax) {
    return outerMin.x() <= innerMin.x() && outerMin.y() <= innerMin.y() && outerMin.z() <= innerMin.z() &&
           innerMax.x() <= outerMax.x() && innerMax.y() <= outerMax.y() && innerMax.z() <= outerMax.z();
}

enum class EventKind { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerExit };

// One side's view of a change. A touch or overlap makes two of these, with self and other swapped,
// so both entities hear of it.
struct PendingEvent {
    EventKind kind;
    std::uint64_t self;
    std::uint64_t other;
    // Known when the event is made; looked up by id instead once any object has gone since.
    PhysicsObject* selfObject = nullptr;
    // Trigger events leave both pointers null and are resolved by id.
    PhysicsObject* otherObject = nullptr;
    // Trigger events leave these three at zero; a collision exit keeps the velocity at zero but
    // carries the last known point and normal.
    Vec3 relativeVelocity{0.0f};
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

// A touching pair as seen by the object with the lower id. The other side's view is the same with
// velocity and normal negated.
struct Touch {
    Vec3 point{0.0f};
    Vec3 normalTowardsFirst{0.0f};
    Vec3 velocityOfFirstRelative{0.0f};
    // Whether either side was awake after the step; a lasting touch with both asleep sends no stay
    // events.
    bool awake = false;
    // Touches are dropped with their objects, so these stay valid as long as the touch is kept.
    PhysicsObject* first = nullptr;
    PhysicsObject* second = nullptr;
};

using TouchKey = std::pair<std::uint64_t, std::uint64_t>;
// Sorted by key, each key once.
using TouchList = std::vector<std::pair<TouchKey, Touch>>;

}  // namespace

// When the two materials ask for different modes, the one with the greater enum value wins, so the
// order of the enumerators is their priority and reordering them changes the physics. For 0.2 and
// 0.6, Average gives 0.4, Minimum 0.2, Multiply 0.12 and Maximum 0.6. Swapping the two sides does
// not change the result.
float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Average:
            return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    // Reached only for a value outside the four modes, which is then treated as Average.
    return 0.5f * (a + b);
}

struct PhysicsWorld::Impl {
    // The world is built from pointers to the configuration, dispatcher, broadphase and solver, so
    // these must stay declared before it: members are constructed in this order and destroyed in
    // reverse.
    btDefaultCollisionConfiguration configuration;
    TriggerAwareDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<PhysicsObject>> objects;  // creation order keeps runs repeatable
    // Raised before use, so the first object gets 1 and no id is handed out twice.
    std::uint64_t lastId = 0;
    std::uint64_t removals = 0;  // objects erased so far: pointers taken before a change may dangle
    // Pairs in touch after the last step, which the next step's pairs are compared with.
    TouchList touches;
    // Scratch kept between steps, so a step allocates nothing once the table has settled in.
    TouchList stepTouches;
    std::vector<PendingEvent> events;
    std::vector<OverlapMemo> memos;
    std::vector<std::uint64_t> inside;

    // One step's phases, in order, around Bullet's own step.
    void NoteStateBeforeStep();
    void CopyPosesToEntities();
    void CollectContactEvents();
    void CollectTriggerEvents();
    void DispatchEvents();

    // Returns null once the object has been erased. As ids are not reused, an old id cannot find a
    // newer object by mistake.
    PhysicsObject* Find(std::uint64_t id) {
        // Ids only grow and removal keeps the order, so the list is sorted by id.
        const auto it = std::lower_bound(
            objects.begin(), objects.end(), id,
            [](const std::unique_ptr<PhysicsObject>& o, std::uint64_t wanted) { return o->id < wanted; });
        return it != objects.end() && (*it)->id == id ? it->get() : nullptr;
    }

    // The exact test works on boxes rounded by their margins, and is costly for boxes that lie deep in
    // each other (a phantom on the die it follows), so the sure cases are settled first: the boxes
    // inside the rounding overlap, or the whole boxes lie further apart than a touch.
    bool TriggerTouches(PhysicsObject& trigger, const PhysicsObject& other) {
        const btTransform& triggerPose = trigger.object->getWorldTransform();
        const btTransform& otherPose = other.object->getWorldTransform();
        const btVector3 triggerHalf = trigger.shape->getHalfExtentsWithMargin();
        const btVector3 otherHalf = other.shape->getHalfExtentsWithMargin();
        // The core is the box without Bullet's rounding margin. Overlapping cores prove a touch,
        // while the full boxes further down are used to prove a gap.
        const btVector3 triggerCore = trigger.shape->getHalfExtentsWithoutMargin();
        const btVector3 otherCore = other.shape->getHalfExtentsWithoutMargin();
        // A body with its centre or a corner in the trigger's core overlaps it: that settles a phantom
        // centred on the die it follows, and a die crossing the edge of a large area, without the full
        // box test.
        if (CorePointInside(triggerCore, triggerPose.inverseTimes(otherPose), otherCore) ||
            !BoxesApartBy(triggerCore, triggerPose, otherCore, otherPose, 0.0f)) {
            return true;
        }
        // The limit is 0.01 for a touch plus 0.001 of slack, so pairs more than 0.011 apart are
        // settled here. Closer ones might still touch by the exact test's rounding and are left to
        // it.
        if (BoxesApartBy(triggerHalf, triggerPose, otherHalf, otherPose, TOUCH_DISTANCE + SEPARATION_SLACK)) {
            return false;
        }
        // What is left are pairs whose cores are apart but whose surfaces are close, a narrow band
        // in which the exact test decides.
        TouchCallback test;
        world.contactPairTest(trigger.object.get(), other.object.get(), test);
        return test.touching;
    }

    // Does nothing for an object that is already out, so callers need not check. The Bullet object
    // stays alive and can be added again.
    void RemoveFromWorld(PhysicsObject& o) {
        if (!o.inWorld) {
            return;
        }
        if (o.rigid != nullptr) {
            world.removeRigidBody(o.rigid);
        } else {
            world.removeCollisionObject(o.object.get());
        }
        o.inWorld = false;
    }

    // Bullet takes the group and mask at the moment of adding. A body that changes between locked
    // and free therefore has to be removed first and added again, as ApplyKinematic does. There is
    // no check for an object that is already in.
    void AddToWorld(PhysicsObject& o) {
        if (o.rigid != nullptr) {
            const bool kinematic = o.rigid->isKinematicObject();
            world.addRigidBody(o.rigid, kinematic ? GROUP_KINEMATIC : GROUP_DYNAMIC,
                               kinematic ? MASK_KINEMATIC : MASK_DYNAMIC);
        } else if (o.ghost != nullptr) {
            world.addCollisionObject(o.object.get(), GROUP_TRIGGER, MASK_TRIGGER);
        } else {
            world.addCollisionObject(o.object.get(), GROUP_STATIC, MASK_STATIC);
        }
        o.inWorld = true;
    }

    // Deletes the Bullet object and each record of it, but keeps the PhysicsObject with its id and
    // collider, so the next flush can build it afresh. The touches and overlaps vanish without
    // exit events, and an object that is rebuilt while still in contact reports a new enter.
    void Unbuild(PhysicsObject& o) {
        RemoveFromWorld(o);
        // Touches hold raw pointers to both objects, so none may outlast either of them.
        std::erase_if(touches, [&](const auto& entry) {
            return entry.first.first == o.id || entry.first.second == o.id;
        });
        // A trigger remembers bodies by id. An id left in its list would produce an exit event for
        // an object that is gone or has been rebuilt.
        for (auto& other : objects) {
            std::erase(other->overlaps, o.id);
            std::erase_if(other->overlapMemos, [&](const OverlapMemo& memo) { return memo.otherId == o.id; });
        }
        o.overlaps.clear();
        o.overlapMemos.clear();
        // The component keeps a pointer back to this object; cleared, it makes ObjectOf search
        // again instead of using an object without a rigid body.
        if (o.body != nullptr) {
            o.body->object_ = nullptr;
        }
        // The Bullet object points to the shape, so it goes first. The raw rigid and ghost
        // pointers refer to the same Bullet object and are cleared with it.
        o.object.reset();
        o.shape.reset();
        o.rigid = nullptr;
        o.ghost = nullptr;
        o.body = nullptr;
        o.built = false;
    }
};

PhysicsWorld::PhysicsWorld(Scene& scene, const PhysicsSettings& settings)
    : scene_(scene), settings_(settings), impl_(std::make_unique<Impl>()) {
    // Materials decide per pair, like game tools do; Bullet's default would multiply the two.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    // These callbacks and the sleep delay are globals in Bullet, shared by every world in the
    // process; the world constructed last sets the delay for all.
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gDeactivationTime = settings_.sleepDelay;
    impl_->world.setGravity(ToBullet(settings_.gravity));
    impl_->world.getSolverInfo().m_numIterations = settings_.solverIterations;
    // Without this callback Bullet does not tell ghost objects about their pairs, and triggers
    // would see no overlaps.
    impl_->broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&impl_->ghostPairs);
    Registry().emplace_back(&scene_, this);
    // The callback captures this, so the destructor has to remove it by the id kept here.
    systemId_ = scene_.AddSystem(FramePhase::Physics, [this] { Advance(scene_.Time().deltaTime); });
}

PhysicsWorld::~PhysicsWorld() {
    // Goes first, so no frame can advance a world that is being taken apart.
    scene_.RemoveSystem(systemId_);
    std::erase_if(Registry(), [this](const auto& entry) { return entry.second == this; });
    // Colliders and bodies can outlive the world. Their links are cleared here so that they do not
    // call into it afterwards.
    for (auto& o : impl_->objects) {
        impl_->RemoveFromWorld(*o);
        if (o->collider != nullptr) {
            o->collider->world_ = nullptr;
            o->collider->registered_ = false;
            if (RigidBody* body = o->collider->GetEntity().GetComponent<RigidBody>()) {
                body->world_ = nullptr;
                body->object_ = nullptr;
            }
        }
    }
    // Bodies whose collider never reached us still point here.
    for (const auto& entity : scene_.Entities()) {
        for (RigidBody* body : entity->GetComponents<RigidBody>()) {
            if (body->world_ == this) {
                body->world_ = nullptr;
                body->object_ = nullptr;
            }
        }
    }
    impl_->objects.clear();
}

// Returns null for a scene without a world. If a scene had several, the one constructed first
// would be found.
PhysicsWorld* PhysicsWorld::Of(const Scene& scene) {
    for (const auto& [owner, world] : Registry()) {
        if (owner == &scene) {
            return world;
        }
    }
    return nullptr;
}

// Only registers the collider; its Bullet object is built at the next flush, from the size, scale,
// trigger flag and body found at that time. Appending with a rising id keeps the list sorted,
// which Find relies on.
void PhysicsWorld::AddCollider(BoxCollider& collider) {
    auto object = std::make_unique<PhysicsObject>();
    object->id = ++impl_->lastId;
    object->collider = &collider;
    impl_->objects.push_back(std::move(object));
}

// A collider that was not registered is ignored. Unbuild runs before the erase because it still
// needs the object's id to clear it out of the touches and the other objects' overlaps.
void PhysicsWorld::RemoveCollider(BoxCollider& collider) {
    for (auto it = impl_->objects.begin(); it != impl_->objects.end(); ++it) {
        if ((*it)->collider == &collider) {
            impl_->Unbuild(**it);
            // Erasing in place keeps the ids in order; filling the gap with the last object would
            // break the binary search in Find.
            impl_->objects.erase(it);
            // Tells a running DispatchEvents to stop using the pointers stored in its events.
            ++impl_->removals;
            return;
        }
    }
}

// Tears the entity's objects down and leaves the rebuilding to the next flush, so several changes
// in a row cost one build. A rebuilt body starts at rest, as its velocity was held by the deleted
// Bullet body. The PhysicsObject keeps its address, so the removal count does not change.
void PhysicsWorld::RebuildFor(Entity& entity) {
    for (auto& o : impl_->objects) {
        if (o->collider != nullptr && &o->collider->GetEntity() == &entity && o->built) {
            impl_->Unbuild(*o);
        }
    }
}

// After this the next flush asks the entity for its body again, and makes the collider a static
// object if there is none.
void PhysicsWorld::ForgetBody(RigidBody& body) {
    RebuildFor(body.GetEntity());
}

PhysicsObject* PhysicsWorld::ObjectOf(const RigidBody& body) {
    // Only this body's own pending build or move matters to a call on it.
    if (body.object_ != nullptr) {
        FlushObject(*body.object_);
        return body.object_;
    }
    // The body has no object yet, so look for a collider on its entity that is still waiting to be
    // built, and build it now.
    for (auto& o : impl_->objects) {
        if (o->body == &body || (!o->built && &o->collider->GetEntity() == &body.GetEntity())) {
            FlushObject(*o);
            // The build may have made a trigger or picked another body of the entity, so the link
            // is checked again; null means this body has no simulation side.
            return o->body == &body ? o.get() : nullptr;
        }
    }
    return nullptr;
}

// Needs the shape, the rigid body and the component link to be in place. It runs during the build
// and again whenever a body is set free.
void PhysicsWorld::ApplyBodySettings(PhysicsObject& o) {
    btRigidBody& rigid = *o.rigid;
    const RigidBody& body = *o.body;
    rigid.setDamping(DampingFromDrag(body.Drag(), settings_.fixedStep),
                     DampingFromDrag(body.AngularDrag(), settings_.fixedStep));
    rigid.setSleepingThresholds(settings_.sleepLinearVelocity, settings_.sleepAngularVelocity);
    // Bullet sweeps a sphere along the path when one step's movement exceeds the threshold, so a
    // fast die does not pass through a thin wall. For half extents 0.5, 0.1 and 0.3 the threshold
    // is 0.05 and the sphere's radius 0.08, small enough to fit inside the box.
    if (body.ContinuousCollision()) {
        const btVector3 half = o.shape->getHalfExtentsWithMargin();
        const btScalar smallest = std::min({half.x(), half.y(), half.z()});
        rigid.setCcdMotionThreshold(smallest * 0.5f);
        rigid.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        // A zero threshold switches the sweep off.
        rigid.setCcdMotionThreshold(0.0f);
        rigid.setCcdSweptSphereRadius(0.0f);
    }
    // A locked body keeps the zero mass that ApplyKinematic gives it; a real mass would let forces
    // act on it.
    if (!rigid.isKinematicObject()) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // Bullet reads a mass of zero as static, so a free body gets at least a tiny one.
        const btScalar mass = std::max(body.Mass(), 0.0001f);
        o.shape->calculateLocalInertia(mass, inertia);
        rigid.setMassProps(mass, inertia);
        rigid.updateInertiaTensor();
        // Adding a body to the world overwrites its gravity with the world's unless this flag is
        // set. Zero gravity alone would therefore be lost when ApplyKinematic adds the body again.
        if (body.UseGravity()) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(ToBullet(settings_.gravity));
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
    }
}

// Puts the body's locked or free state into effect. The body leaves the world while its flags
// change, because its filter group is fixed when it is added.
void PhysicsWorld::ApplyKinematic(PhysicsObject& o) {
    const bool wasInWorld = o.inWorld;
    impl_->RemoveFromWorld(o);
    btRigidBody& rigid = *o.rigid;
    rigid.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigid.clearForces();
    if (o.body->IsKinematic()) {
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means infinite to the solver: dice bounce off the locked body without pushing
        // it.
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.updateInertiaTensor();
        rigid.forceActivationState(ISLAND_SLEEPING);
    } else {
        // The flag has to be cleared before the settings are applied, since ApplyBodySettings
        // skips mass and gravity for locked bodies and would leave this one with zero mass.
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        ApplyBodySettings(o);
        // Wakes the body with a fresh sleep timer, so it gets the full delay to start falling
        // before it may sleep.
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.setDeactivationTime(0.0f);
    }
    // Kinematic means "not moving until code moves it": start from rest either way.
    o.movedSinceStep = false;
    o.movedInLastStep = false;
    // During the first build the object is not in the world yet but is already marked as built,
    // and so it is added here.
    if (wasInWorld || o.built) {
        impl_->AddToWorld(o);
    }
}

void PhysicsWorld::Flush() {
    for (auto& owned : impl_->objects) {
        FlushObject(*owned);
    }
}

// Brings one object up to date with its entity: builds it if needed, otherwise moves it if code
// moved the entity.
void PhysicsWorld::FlushObject(PhysicsObject& o) {
    Entity& entity = o.collider->GetEntity();
    const std::uint64_t stamp = entity.WorldPoseStamp();
    // The common case: an unchanged stamp means the entity's pose has not changed since the last
    // look, so nothing is read or compared.
    if (o.built && stamp == o.syncedPoseStamp) {
        return;
    }
    o.syncedPoseStamp = stamp;
    const Vec3 position = entity.Position();
    const Quat rotation = entity.Rotation();
    if (!o.built) {
        // Negative sizes count as positive, and flat boxes get a minimum thickness: size (2, 0, 1)
        // at scale 1 gives half extents (1, 0.001, 0.5).
        const Vec3 half = glm::max(glm::abs(o.collider->size * WorldScale(entity)) * 0.5f, Vec3(0.001f));
        o.shape = std::make_unique<btBoxShape>(ToBullet(half));
        // A trigger ignores a body on its entity and becomes a ghost that follows the entity's
        // pose.
        RigidBody* body = o.collider->isTrigger ? nullptr : entity.GetComponent<RigidBody>();
        if (o.collider->isTrigger) {
            auto ghost = std::make_unique<btGhostObject>();
            ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_STATIC_OBJECT);
            o.ghost = ghost.get();
            o.object = std::move(ghost);
        } else if (body != nullptr) {
            // Starts with zero mass and no motion state: the mass comes from ApplyBodySettings,
            // and poses are exchanged through the world transform directly.
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, o.shape.get());
            auto rigid = std::make_unique<btRigidBody>(info);
            o.rigid = rigid.get();
            o.body = body;
            body->object_ = &o;
            o.object = std::move(rigid);
            ApplyBodySettings(o);
        } else {
            o.object = std::make_unique<btCollisionObject>();
            o.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        }
        o.object->setCollisionShape(o.shape.get());
        // Contacts, overlaps and ray hits find their way back to the collider through this
        // pointer.
        o.object->setUserPointer(&o);
        const btTransform pose(ToBullet(rotation), ToBullet(position));
        o.object->setWorldTransform(pose);
        o.object->setInterpolationWorldTransform(pose);
        o.syncedPosition = position;
        o.syncedRotation = rotation;
        // Set before ApplyKinematic, which adds a body to the world only if it was there before or
        // is marked as built.
        o.built = true;
        if (o.rigid != nullptr) {
            ApplyKinematic(o);
        } else {
            impl_->AddToWorld(o);
        }
        return;
    }
    // A new stamp does not prove a new pose: the entity may have been set to where it already was,
    // and then a sleeping body is left asleep.
    if (position != o.syncedPosition || rotation != o.syncedRotation) {
        // Code moved the entity: teleport, so no velocity is made up from the jump.
        const btTransform pose(ToBullet(rotation), ToBullet(position));
        o.object->setWorldTransform(pose);
        // Bullet works out a locked body's velocity from the difference between these two
        // transforms, so both are set alike.
        o.object->setInterpolationWorldTransform(pose);
        // A sleeping body would otherwise hang at its new place. Its own velocity is kept.
        if (IsDynamic(o)) {
            o.rigid->activate(true);
        }
        o.syncedPosition = position;
        o.syncedRotation = rotation;
        // Makes a locked body count as moving in the next step; NoteStateBeforeStep uses the flag
        // up.
        o.movedSinceStep = true;
    }
}

// Saves up frame time and spends it in whole steps. With a step of 0.02, a frame of 0.05 runs two
// steps and carries 0.01 over to the next frame.
void PhysicsWorld::Advance(float deltaTime) {
    carried_ += deltaTime;
    // The tolerance absorbs float frame times that fall a hair short of one step.
    const double step = settings_.fixedStep;
    while (carried_ + 1e-6 >= step) {
        carried_ -= step;
        Step();
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest, which is
    // dropped.
    carried_ = std::max(carried_, 0.0);
}

void PhysicsWorld::Step() {
    // Builds and moves made since the last step have to be in Bullet before it runs.
    Flush();
    impl_->NoteStateBeforeStep();
    // With zero substeps Bullet advances by exactly the time given and does no saving up of its
    // own, since Advance already does that.
    impl_->world.stepSimulation(settings_.fixedStep, 0, settings_.fixedStep);
    ++stepCount_;
    // Copied before any listener runs, so callbacks see the entities where this step left them.
    impl_->CopyPosesToEntities();
    impl_->events.clear();
    impl_->CollectContactEvents();
    impl_->CollectTriggerEvents();
    impl_->DispatchEvents();
}

// Records what the step is about to overwrite: impact velocities for contact events, and the sleep
// state that lets CopyPosesToEntities skip resting bodies.
void PhysicsWorld::Impl::NoteStateBeforeStep() {
    for (auto& owned : objects) {
        PhysicsObject& o = *owned;
        if (o.rigid == nullptr) {
            continue;
        }
        if (o.rigid->isKinematicObject()) {
            // A locked body at rest sleeps, so it neither keeps touching dice awake nor reads as moving.
            o.movedInLastStep = o.movedSinceStep;
            o.movedSinceStep = false;
            o.rigid->forceActivationState(o.movedInLastStep ? ACTIVE_TAG : ISLAND_SLEEPING);
            // A locked body is teleported rather than driven, so impacts against it report the
            // other body's own velocity.
            o.velocityBeforeStep = Vec3(0.0f);
        } else {
            o.velocityBeforeStep = FromBullet(o.rigid->getLinearVelocity());
            o.asleepBeforeStep = o.rigid->getActivationState() == ISLAND_SLEEPING;
        }
    }
}

void PhysicsWorld::Impl::CopyPosesToEntities() {
    for (auto& owned : objects) {
        PhysicsObject& o = *owned;
        // A body asleep before and after the step has not moved.
        if (!IsDynamic(o) || (o.asleepBeforeStep && o.rigid->getActivationState() == ISLAND_SLEEPING)) {
            continue;
        }
        const btTransform& pose = o.rigid->getWorldTransform();
        Entity& entity = o.collider->GetEntity();
        entity.SetPositionAndRotation(FromBullet(pose.getOrigin()), FromBullet(pose.getRotation()));
        // Read back from the entity rather than from Bullet, because the conversion through a
        // parent may round. The flush compares exactly, and a tiny difference would look like a
        // move by code and wake the body at each step.
        o.syncedPosition = entity.Position();
        o.syncedRotation = entity.Rotation();
        o.syncedPoseStamp = entity.WorldPoseStamp();
    }
}

// Builds this step's sorted list of touching pairs from Bullet's manifolds and compares it with
// the last one. Enters and stays are queued before exits.
void PhysicsWorld::Impl::CollectContactEvents() {
    TouchList& fresh = stepTouches;
    fresh.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        auto* a = static_cast<PhysicsObject*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<PhysicsObject*>(manifold->getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr || a->ghost != nullptr || b->ghost != nullptr) {
            continue;
        }
        // One point stands for the whole contact: the one with the smallest distance, which is the
        // deepest when the boxes overlap, as distances are then negative. A manifold whose points
        // are all too far away is no touch.
        const btManifoldPoint* nearest = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() <= TOUCH_DISTANCE &&
                (nearest == nullptr || point.getDistance() < nearest->getDistance())) {
                nearest = &point;
            }
        }
        if (nearest == nullptr) {
            continue;
        }
        // Bullet's normal points from body 1 towards body 0.
        Vec3 normal = FromBullet(nearest->m_normalWorldOnB);
        // The lower id goes first, so a pair has the same key whichever way Bullet orders it:
        // objects 7 and 3 become (3, 7) with the normal turned round.
        if (a->id > b->id) {
            std::swap(a, b);
            normal = -normal;
        }
        const Touch touch{FromBullet(nearest->getPositionWorldOnB()),
                          normal,
                          a->velocityBeforeStep - b->velocityBeforeStep,
                          IsAwake(*a) || IsAwake(*b),
                          a,
                          b};
        fresh.emplace_back(TouchKey{a->id, b->id}, touch);
    }
    // As a map would keep them: in key order, the last manifold of a pair winning.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Run backwards, unique keeps the last of equal keys and gathers the survivors at the end of
    // the list. For keys 3, 5a, 5b these are 3 and 5b, and the erase drops the leftover entry in
    // front.
    const auto kept = std::unique(fresh.rbegin(), fresh.rend(),
                                  [](const auto& x, const auto& y) { return x.first == y.first; });
    fresh.erase(fresh.begin(), kept.base());
    // Both lists are sorted by key, so walks side by side find the new, the kept and the ended touches.
    const TouchList& before = touches;
    auto old = before.begin();
    for (const auto& [key, touch] : fresh) {
        while (old != before.end() && old->first < key) {
            ++old;
        }
        const bool isNew = old == before.end() || old->first != key;
        // A resting pair sends no stay but remains in the list, so waking up does not look like a
        // new touch.
        if (!isNew && !touch.awake) {
            continue;
        }
        const EventKind kind = isNew ? EventKind::CollisionEnter : EventKind::CollisionStay;
        events.push_back({kind, key.first, key.second, touch.first, touch.second,
                          touch.velocityOfFirstRelative, touch.point, touch.normalTowardsFirst});
        events.push_back({kind, key.second, key.first, touch.second, touch.first,
                          -touch.velocityOfFirstRelative, touch.point, -touch.normalTowardsFirst});
    }
    auto now = fresh.begin();
    for (const auto& [key, touch] : before) {
        while (now != fresh.end() && now->first < key) {
            ++now;
        }
        // The pair was touching before and is missing now. The ended touch still holds valid
        // pointers, as Unbuild would have removed it along with its object.
        if (now == fresh.end() || now->first != key) {
            events.push_back({EventKind::CollisionExit, key.first, key.second, touch.first, touch.second,
                              Vec3(0.0f), touch.point, touch.normalTowardsFirst});
            events.push_back({EventKind::CollisionExit, key.second, key.first, touch.second, touch.first,
                              Vec3(0.0f), touch.point, -touch.normalTowardsFirst});
        }
    }
    // The new list becomes the reference for the next step, and the old one keeps its memory as
    // scratch space.
    touches.swap(fresh);
}

// Finds the bodies inside each trigger and queues events for the differences from the last step.
// Sleep plays no part here, and there is no stay event for triggers.
void PhysicsWorld::Impl::CollectTriggerEvents() {
    for (auto& owned : objects) {
        PhysicsObject& trigger = *owned;
        if (trigger.ghost == nullptr || !trigger.inWorld) {
            continue;
        }
        inside.clear();
        // An unturned trigger is its own bounding box: whatever lies wholly in it needs no exact test.
        const bool axisAligned = trigger.ghost->getWorldTransform().getBasis() == btMatrix3x3::getIdentity();
        btVector3 triggerMin;
        btVector3 triggerMax;
        trigger.ghost->getCollisionShape()->getAabb(trigger.ghost->getWorldTransform(), triggerMin,
                                                    triggerMax);
        memos.clear();
        // The ghost's list comes from the broadphase and holds candidates whose bounds overlap,
        // not confirmed touches.
        for (int i = 0; i < trigger.ghost->getNumOverlappingObjects(); ++i) {
            btCollisionObject* other = trigger.ghost->getOverlappingObject(i);
            const auto* owner = static_cast<const PhysicsObject*>(other->getUserPointer());
            if (owner == nullptr || owner->ghost != nullptr) {
                continue;
            }
            btVector3 otherMin;
            btVector3 otherMax;
            other->getCollisionShape()->getAabb(other->getWorldTransform(), otherMin, otherMax);
            if (axisAligned && Contains(triggerMin, triggerMax, otherMin, otherMax)) {
                inside.push_back(owner->id);
                continue;
            }
            const btTransform& triggerPose = trigger.ghost->getWorldTransform();
            const btTransform& otherPose = other->getWorldTransform();
            const auto memo = std::find_if(trigger.overlapMemos.begin(), trigger.overlapMemos.end(),
                                           [&](const OverlapMemo& m) { return m.otherId == owner->id; });
            // Neither moved since the last test (a resting world): the answer stands.
            const bool touching = memo != trigger.overlapMemos.end() && memo->triggerPose == triggerPose &&
                                          memo->otherPose == otherPose
                                      ? memo->touching
                                      : TriggerTouches(trigger, *owner);
            // The memos are collected anew each step, so those of bodies that left are dropped
            // without extra work. Bodies wholly inside are settled above and need none.
            memos.push_back({owner->id, triggerPose, otherPose, touching});
            if (touching) {
                inside.push_back(owner->id);
            }
        }
        trigger.overlapMemos.swap(memos);
        // The binary searches below and in the next step need sorted ids without repeats.
        std::sort(inside.begin(), inside.end());
        inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
        // Ids in the new list but not in the old have entered; further down, those in the old but
        // not in the new have left. With 2 and 5 before and 5 and 9 now, 9 enters and 2 leaves.
        for (std::uint64_t id : inside) {
            if (!std::binary_search(trigger.overlaps.begin(), trigger.overlaps.end(), id)) {
                events.push_back({EventKind::TriggerEnter, trigger.id, id});
                events.push_back({EventKind::TriggerEnter, id, trigger.id});
            }
        }
        for (std::uint64_t id : trigger.overlaps) {
            if (!std::binary_search(inside.begin(), inside.end(), id)) {
                events.push_back({EventKind::TriggerExit, trigger.id, id});
                events.push_back({EventKind::TriggerExit, id, trigger.id});
            }
        }
        trigger.overlaps.swap(inside);
    }
}

// Delivers the queued events in order, after all of them have been collected, so a listener's
// changes cannot disturb the comparison of lists.
void PhysicsWorld::Impl::DispatchEvents() {
    // Listeners may move, lock or switch off colliders, so everything is looked up again per event.
    const std::uint64_t removalsBefore = removals;
    // The stored pointer is used as long as no object has been erased since dispatch began. After
    // that, and for trigger events, the id decides, and null means the object is gone.
    auto resolve = [&](PhysicsObject* known, std::uint64_t id) {
        return known != nullptr && removals == removalsBefore ? known : Find(id);
    };
    for (const PendingEvent& event : events) {
        PhysicsObject* self = resolve(event.selfObject, event.self);
        PhysicsObject* other = resolve(event.otherObject, event.other);
        // An event needs both sides: if an earlier listener destroyed either one, it is dropped.
        if (self == nullptr || other == nullptr) {
            continue;
        }
        Entity& entity = self->collider->GetEntity();
        BoxCollider& otherCollider = *other->collider;
        const Collision collision{&otherCollider.GetEntity(), &otherCollider, event.relativeVelocity,
                                  event.point, event.normal};
        // Searching the entity's components for each event would be slow, so the list is kept
        // until the version shows that components were added or removed.
        if (self->listenersVersion != entity.ComponentsVersion()) {
            self->listeners.clear();
            for (PhysicsListener* listener : entity.GetComponents<PhysicsListener>()) {
                // The listener interface knows nothing of being enabled, so its component side is
                // looked up once and kept beside it.
                self->listeners.emplace_back(listener, dynamic_cast<const Component*>(listener));
            }
            self->listenersVersion = entity.ComponentsVersion();
        }
        // Listeners called below may add or destroy components; this event goes to those there were.
        const size_t listenerCount = self->listeners.size();
        for (size_t i = 0; i < listenerCount; ++i) {
            const auto [listener, component] = self->listeners[i];
            // Checked just before each call, so a component that an earlier listener switched off
            // is left out.
            if (component == nullptr || !component->IsActiveAndEnabled()) {
                continue;
            }
            switch (event.kind) {
                case EventKind::CollisionEnter:
                    listener->OnCollisionEnter(collision);
                    break;
                case EventKind::CollisionStay:
                    listener->OnCollisionStay(collision);
                    break;
                case EventKind::CollisionExit:
                    listener->OnCollisionExit(collision);
                    break;
                case EventKind::TriggerEnter:
                    listener->OnTriggerEnter(otherCollider);
                    break;
                case EventKind::TriggerExit:
                    listener->OnTriggerExit(otherCollider);
                    break;
            }
            // A listener may have switched the collider off, which frees its object.
            if (removals != removalsBefore && (Find(event.self) == nullptr || Find(event.other) == nullptr)) {
                // The object that owns the listener list may be gone, so the loop must stop before
                // it reads the next entry.
                break;
            }
        }
    }
}

// Returns the closest hit within maxDistance, or nothing. The layer mask, the trigger switch and
// the filter decide what the ray can hit at all.
std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask layerMask, bool hitTriggers,
                                                const RaycastFilter& accept) {
    const float length = glm::length(direction);
    // A direction without length cannot be normalised, so it counts as a miss.
    if (length <= 0.0f || maxDistance <= 0.0f) {
        return std::nullopt;
    }
    Flush();
    // The ray looks for candidates by their broadphase bounds, which still show the old places of
    // objects that were just built or moved.
    impl_->world.updateAabbs();
    const Vec3 unit = direction / length;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * maxDistance);
    LayerRayCallback callback(from, to, layerMask, hitTriggers, accept);
    impl_->world.rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return std::nullopt;
    }
    // There is always an owner with a collider here, since the callback refuses objects without
    // one.
    const auto* owner = static_cast<const PhysicsObject*>(callback.m_collisionObject->getUserPointer());
    RaycastHit hit;
    hit.collider = owner->collider;
    hit.entity = &owner->collider->GetEntity();
    hit.point = FromBullet(callback.m_hitPointWorld);
    hit.normal = glm::normalize(FromBullet(callback.m_hitNormalWorld));
    // The fraction is measured along the whole ray: 0.25 with a maxDistance of 20 is a distance of
    // 5. The length of the direction passed in does not matter.
    hit.distance = callback.m_closestHitFraction * maxDistance;
    return hit;
}

}  // namespace sixdice
