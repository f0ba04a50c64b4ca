#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicMaterial.h"

namespace sixdice {

class PhysicsWorld;
struct PhysicsObject;

// A box centred on its entity. Without a RigidBody on the entity it is static (moved only by code);
// with one, it is that body's shape. A trigger reports overlaps and never pushes anything.
// Size and trigger flag are read when the world builds the collider at its next step or query.
class BoxCollider : public Component {
public:
    Vec3 size{1.0f};
    bool isTrigger = false;

    const PhysicMaterialPtr& Material() const { return material_; }
    void SetMaterial(PhysicMaterialPtr material) { material_ = std::move(material); }

    PhysicsWorld* World() const { return world_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicMaterialPtr material_;
    PhysicsWorld* world_ = nullptr;
    bool registered_ = false;
};

}  // namespace sixdice
