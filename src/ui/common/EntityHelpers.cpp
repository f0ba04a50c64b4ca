/*
 * Removes an entity's children, hiding each before its destruction is requested.
 */
#include "ui/common/EntityHelpers.h"

#include <algorithm>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"

namespace sixdice {

void EntityHelpers::DestroyChildren(Entity& entity, int limit) {
    // A copy, so changes to the entity's own list cannot shift the indices.
    const std::vector<Entity*> children = entity.Children();
    const size_t count = limit < 0 ? children.size() : std::min(children.size(), static_cast<size_t>(limit));
    for (size_t i = count; i-- > 0;) {
        children[i]->SetActive(false);
        entity.GetScene().Destroy(*children[i]);
    }
}

}  // namespace sixdice
