#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EntityHandle.h"
#include "platform/core/Math.h"

namespace sixdice {

class Scene;

// A scene object: a transform in a parent/child hierarchy, a name, a tag, a layer, an active flag
// and its components. Entities are created and destroyed only through their Scene.
class Entity {
public:
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    Scene& GetScene() const { return *scene_; }
    std::uint64_t Id() const { return id_; }
    EntityHandle Handle() const { return handle_; }

    std::string name;
    std::string tag;
    int layer = 0;

    // Active flag of this entity alone, and whether it and all its ancestors are active.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    // Transform, local to the parent.
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        ForgetWorldPose();
    }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = glm::normalize(r);
        ForgetWorldPose();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        ForgetWorldPose();
    }

    // Transform in world space.
    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(const Vec3& worldPosition);
    void SetRotation(const Quat& worldRotation);
    void SetPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation);
    Mat4 LocalToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 Forward() const { return Rotation() * VEC_FORWARD; }
    Vec3 Up() const { return Rotation() * VEC_UP; }
    Vec3 Right() const { return Rotation() * VEC_RIGHT; }

    Entity* Parent() const { return parent_; }
    // The same value as long as neither this entity's local pose nor an ancestor's has been set since:
    // a cheap "may the world pose have changed?" for code that mirrors it, such as the physics.
    std::uint64_t WorldPoseStamp() const;
    const std::vector<Entity*>& Children() const { return children_; }
    // Keeps the world pose by default, as moving an object under a new parent in an editor does.
    void SetParent(Entity* parent, bool keepWorldPose = true);
    Entity* FindChild(std::string_view childName) const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    // The first component of type T (or derived from it) that is not destroyed, or null.
    template <class T>
    T* GetComponent() const {
        // Asked every frame for the same few types; the answer holds until a component comes or goes.
        const void* key = &COMPONENT_TYPE_KEY<T>;
        for (const FoundComponent& found : foundComponents_) {
            if (found.type == key) {
                return static_cast<T*>(found.component);
            }
        }
        T* result = nullptr;
        for (const auto& component : components_) {
            if (!component->IsDestroyed()) {
                if (auto* match = dynamic_cast<T*>(component.get())) {
                    result = match;
                    break;
                }
            }
        }
        foundComponents_.push_back({key, result});
        return result;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : components_) {
            if (!component->IsDestroyed()) {
                if (auto* match = dynamic_cast<T*>(component.get())) {
                    found.push_back(match);
                }
            }
        }
        return found;
    }

    // Depth first, this entity included.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || ActiveInHierarchy()) {
            if (T* here = GetComponent<T>()) {
                return here;
            }
        }
        for (Entity* child : children_) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const Entity* e = this; e != nullptr; e = e->parent_) {
            if (T* found = e->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Changes whenever a component is added or destroyed: lists of components kept elsewhere check it.
    std::uint64_t ComponentsVersion() const { return componentsVersion_; }

private:
    friend class Scene;
    Entity(Scene& scene, std::uint64_t id, std::string name);

    template <class T>
    static constexpr char COMPONENT_TYPE_KEY = 0;
    struct FoundComponent {
        const void* type;
        void* component;  // already cast to the asked type, which may sit at an offset
    };

    // World poses are read far more often than set; this entity's and its descendants' go stale together.
    void ForgetWorldPose();
    void ForgetFoundComponents() {
        foundComponents_.clear();
        ++componentsVersion_;
    }

    void Attach(std::unique_ptr<Component> component);
    void PropagateActiveChange(bool wasActive);

    Scene* scene_;
    std::uint64_t id_;
    EntityHandle handle_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool deferAwake_ = false;  // set while a template builds the entity
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1.0f};
    Entity* parent_ = nullptr;
    std::uint64_t poseStamp_ = 0;  // the scene's stamp of this entity's last local pose change
    std::vector<Entity*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<FoundComponent> foundComponents_;
    std::uint64_t componentsVersion_ = 0;
    mutable bool worldPoseKept_ = false;  // some of the values below are valid
    mutable bool localToWorldValid_ = false;
    mutable bool worldToLocalValid_ = false;
    mutable bool rotationValid_ = false;
    mutable Mat4 localToWorld_{1.0f};
    mutable Mat4 worldToLocal_{1.0f};
    mutable Quat rotation_ = IdentityQuat();
};

}  // namespace sixdice
