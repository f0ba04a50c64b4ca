#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace sixdice {

class Entity;
class Scene;

// A stored entity description, instantiated at run time (dice, planks, the game entity, rows of pages).
// Every component of the whole tree is added before any of them gets Awake, so a component can find
// its neighbours when it wakes.
struct EntityTemplate {
    using ComponentFactory = std::function<void(Entity&)>;

    std::string name;
    std::string tag;
    int layer = 0;
    bool active = true;
    Vec3 localPosition{0.0f};
    Quat localRotation = IdentityQuat();
    Vec3 localScale{1.0f};
    std::vector<ComponentFactory> components;
    std::vector<EntityTemplate> children;

    Entity& Instantiate(Scene& scene, Entity* parent = nullptr) const;
    Entity& Instantiate(Scene& scene, const Vec3& position, const Quat& rotation,
                        Entity* parent = nullptr) const;
};

}  // namespace sixdice
