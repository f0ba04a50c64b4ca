/*
 * Copies an entity tree in two passes. CopyTree first creates the entities and records each source
 * with its copy, then CopyEntity walks those pairs and offers the source components to the
 * copiers. The component pass runs inside AddComponentsDeferred, once the whole tree exists.
 */
#include "table/EntityCopy.h"

#include <utility>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"

namespace sixdice {

namespace {

Entity& CopyTree(const Entity& source, Entity* parent,
                 std::vector<std::pair<const Entity*, Entity*>>& built) {
    Entity& copy = source.GetScene().CreateEntity(source.name, parent);
    copy.tag = source.tag;
    copy.layer = source.layer;
    copy.SetLocalPosition(source.LocalPosition());
    copy.SetLocalRotation(source.LocalRotation());
    copy.SetLocalScale(source.LocalScale());
    if (!source.ActiveSelf()) {
        copy.SetActive(false);
    }
    // Recorded before the recursion, so a parent's pair precedes its children's and components are
    // later added parent first.
    built.emplace_back(&source, &copy);
    // The copy may go under the source itself: walk the children it had before.
    const std::vector<Entity*> children = source.Children();
    for (const Entity* child : children) {
        CopyTree(*child, &copy, built);
    }
    return copy;
}

}  // namespace

Entity& CopyEntity(const Entity& source, Entity* parent, const std::vector<ComponentCopier>& copiers) {
    std::vector<std::pair<const Entity*, Entity*>> built;
    Entity& root = CopyTree(source, parent, built);
    std::vector<Entity*> copies;
    copies.reserve(built.size());
    for (const auto& pair : built) {
        copies.push_back(pair.second);
    }
    source.GetScene().AddComponentsDeferred(copies, [&] {
        for (const auto& [from, to] : built) {
            for (const auto& component : from->Components()) {
                // A component already marked destroyed can still be listed on the source; skipping
                // it keeps it from coming back on the copy.
                if (component->IsDestroyed()) {
                    continue;
                }
                // The first copier to return true claims the component, so list order matters when
                // two know the same type.
                for (const ComponentCopier& copier : copiers) {
                    if (copier(*component, *to)) {
                        break;
                    }
                }
            }
        }
    });
    return root;
}

}  // namespace sixdice
