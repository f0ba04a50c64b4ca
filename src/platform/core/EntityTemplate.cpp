/*
 * Instantiates a template in two passes over the same tree: Build creates the entities, then the
 * component factories run on them in the same order.
 */
#include "platform/core/EntityTemplate.h"

#include "platform/core/Scene.h"

namespace sixdice {

namespace {

Entity& Build(const EntityTemplate& t, Scene& scene, Entity* parent, std::vector<Entity*>& built) {
    Entity& entity = scene.CreateEntity(t.name, parent);
    entity.tag = t.tag;
    entity.layer = t.layer;
    entity.SetLocalPosition(t.localPosition);
    entity.SetLocalRotation(t.localRotation);
    entity.SetLocalScale(t.localScale);
    if (!t.active) {
        entity.SetActive(false);
    }
    built.push_back(&entity);
    for (const EntityTemplate& child : t.children) {
        Build(child, scene, &entity, built);
    }
    return entity;
}

}  // namespace

Entity& EntityTemplate::Instantiate(Scene& scene, Entity* parent) const {
    std::vector<Entity*> built;
    Entity& root = Build(*this, scene, parent, built);
    scene.AddComponentsDeferred(built, [&] {
        size_t index = 0;
        std::function<void(const EntityTemplate&)> add = [&](const EntityTemplate& t) {
            // Both passes take a node before its children and the children in stored order, so the
            // counter finds the entity made from t. A root with children A (which has child C) and
            // B gives root 0, A 1, C 2, B 3; changing the order in one pass alone would put
            // components on the wrong entities.
            Entity& entity = *built[index++];
            for (const auto& factory : t.components) {
                factory(entity);
            }
            for (const EntityTemplate& child : t.children) {
                add(child);
            }
        };
        add(*this);
    });
    return root;
}

Entity& EntityTemplate::Instantiate(Scene& scene, const Vec3& position, const Quat& rotation,
                                    Entity* parent) const {
    Entity& root = Instantiate(scene, parent);
    root.SetPositionAndRotation(position, rotation);
    return root;
}

}  // namespace sixdice
