#pragma once

#include <vector>

#include "platform/core/Entity.h"

namespace sixdice {

// Every live component of type T on the entity and below it, inactive ones included, depth first.
template <class T>
void CollectInChildren(const Entity& entity, std::vector<T*>& found) {
    if (entity.IsDestroyed()) {
        return;
    }
    for (T* component : entity.GetComponents<T>()) {
        found.push_back(component);
    }
    for (const Entity* child : entity.Children()) {
        CollectInChildren(*child, found);
    }
}

template <class T>
std::vector<T*> CollectInChildren(const Entity& entity) {
    std::vector<T*> found;
    CollectInChildren(entity, found);
    return found;
}

}  // namespace sixdice
