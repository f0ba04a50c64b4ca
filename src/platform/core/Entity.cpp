/*
 * Implements the scene tree's node: it owns its components, links to a parent and children by
 * plain pointers, and stores its pose relative to the parent. World matrices and rotations are
 * worked out on demand through the parent chain and cached. Activity is also inherited, so
 * switching or moving a node can trigger enable and disable callbacks further down. Those
 * callbacks are paired through each component's enableCalled_ flag, which Component::SetEnabled
 * shares.
 */
#include "platform/core/Entity.h"

#include <algorithm>

#include "platform/core/Scene.h"

namespace sixdice {

Entity::Entity(Scene& scene, std::uint64_t id, std::string entityName)
    : name(std::move(entityName)), scene_(&scene), id_(id) {}

Entity::~Entity() = default;

bool Entity::ActiveInHierarchy() const {
    for (const Entity* e = this; e != nullptr; e = e->parent_) {
        if (!e->activeSelf_) {
            return false;
        }
    }
    return true;
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    // The old state must be read before the flag flips, since the propagation compares the two.
    // Under an inactive parent both are false and no callback runs.
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    PropagateActiveChange(wasActive);
}

void Entity::PropagateActiveChange(bool wasActive) {
    const bool isActive = ActiveInHierarchy();
    if (wasActive == isActive) {
        return;
    }
    for (auto& component : components_) {
        if (component->destroyed_ || !component->awoken_ || !component->enabled_) {
            continue;
        }
        if (isActive && !component->enableCalled_) {
            // The flag is set before the callback, so a callback that changes the enabled state
            // again sees the current state and does not repeat it.
            component->enableCalled_ = true;
            component->OnEnable();
        } else if (!isActive && component->enableCalled_) {
            component->enableCalled_ = false;
            component->OnDisable();
        }
    }
    for (Entity* child : children_) {
        // A child switched off itself was inactive before and stays so, and its subtree with it.
        // The others shared this entity's old state, so wasActive holds for them too.
        if (child->activeSelf_) {
            child->PropagateActiveChange(wasActive);
        }
    }
}

void Entity::ForgetWorldPose() {
    // The stamp is taken before the early return below, so a move is recorded even when no world
    // pose was cached.
    poseStamp_ = scene_->NextPoseStamp();
    // A kept child implies a kept parent, so a forgotten entity's subtree is forgotten already.
    if (!worldPoseKept_) {
        return;
    }
    worldPoseKept_ = false;
    localToWorldValid_ = false;
    worldToLocalValid_ = false;
    rotationValid_ = false;
    for (Entity* child : children_) {
        child->ForgetWorldPose();
    }
}

Mat4 Entity::LocalToWorld() const {
    if (!localToWorldValid_) {
        // Read right to left, a point is scaled, then rotated, then moved. With scale 2, no
        // rotation and position (5, 0, 0), the local point (1, 0, 0) lands on (7, 0, 0).
        Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
        localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
        localToWorldValid_ = true;
        worldPoseKept_ = true;
    }
    return localToWorld_;
}

std::uint64_t Entity::WorldPoseStamp() const {
    // Stamps only grow, so a change anywhere up the chain (or a new parent) raises the largest.
    std::uint64_t newest = poseStamp_;
    for (const Entity* e = parent_; e != nullptr; e = e->parent_) {
        newest = std::max(newest, e->poseStamp_);
    }
    return newest;
}

Vec3 Entity::Position() const {
    // The local position is already in the parent's space, so only the parent's matrix is needed,
    // not this entity's own.
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Entity::Rotation() const {
    if (parent_ == nullptr) {
        return localRotation_;
    }
    if (!rotationValid_) {
        // Composed from quaternions rather than taken out of the matrix, so scale plays no part.
        // Normalising stops rounding errors from growing down a deep chain.
        rotation_ = glm::normalize(parent_->Rotation() * localRotation_);
        rotationValid_ = true;
        worldPoseKept_ = true;
    }
    return rotation_;
}

void Entity::SetPosition(const Vec3& worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    ForgetWorldPose();
}

void Entity::SetRotation(const Quat& worldRotation) {
    // Undoes the parent's rotation first, so that parent times local gives the requested world
    // rotation again.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * worldRotation)
                             : glm::normalize(worldRotation);
    ForgetWorldPose();
}

void Entity::SetPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

Vec3 Entity::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Entity::InverseTransformPoint(const Vec3& world) const {
    if (!worldToLocalValid_) {
        worldToLocal_ = glm::inverse(LocalToWorld());
        worldToLocalValid_ = true;
    }
    return Vec3(worldToLocal_ * Vec4(world, 1.0f));
}

// Moves the entity under a new parent, or makes it a root when parent is null. Without
// keepWorldPose the local pose stays and the world pose follows the new parent. With it, position
// and rotation are restored but local scale is untouched, so the world size can still change under
// a scaled parent.
void Entity::SetParent(Entity* parent, bool keepWorldPose) {
    if (parent == parent_ || parent == this) {
        return;
    }
    // ActiveInHierarchy and WorldPoseStamp climb until they meet a null parent, so a loop would
    // hang them. If A is B's parent, A.SetParent(B) reaches A here and changes nothing.
    for (const Entity* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            return;  // would make a cycle
        }
    }
    // Activity and world pose depend on the old parent, so they are captured before the links
    // change.
    const bool wasActive = ActiveInHierarchy();
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    if (parent_) {
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    ForgetWorldPose();
    if (keepWorldPose) {
        SetPositionAndRotation(worldPosition, worldRotation);
    }
    // Comes last so that the callbacks see the new parent and the final pose.
    PropagateActiveChange(wasActive);
}

// Looks at direct children only and returns the first match in child order, or null.
Entity* Entity::FindChild(std::string_view childName) const {
    for (Entity* child : children_) {
        if (child->name == childName && !child->destroyed_) {
            return child;
        }
    }
    return nullptr;
}

// Takes ownership of the component and runs its first callbacks. The back pointer is set before
// Awake, because Component's own methods go through it.
void Entity::Attach(std::unique_ptr<Component> component) {
    component->entity_ = this;
    // The reference is taken before the move, which leaves the unique_ptr null; the component
    // itself stays at the same address.
    Component& ref = *component;
    components_.push_back(std::move(component));
    ForgetFoundComponents();
    scene_->RegisterComponent(ref);
    // While awakening is deferred, awoken_ stays false, and both SetEnabled and the activity
    // propagation hold back their callbacks.
    if (!deferAwake_) {
        ref.awoken_ = true;
        ref.Awake();
        // Since awoken_ is already set, Awake may switch the component off and on again and so run
        // OnEnable itself; the enableCalled_ test prevents a second call.
        if (ref.enabled_ && ActiveInHierarchy() && !ref.enableCalled_) {
            ref.enableCalled_ = true;
            ref.OnEnable();
        }
    }
}

}  // namespace sixdice
