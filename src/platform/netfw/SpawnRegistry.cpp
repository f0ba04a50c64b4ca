/*
 * Builds networked entities from templates stored by id. Register puts a step that adds the
 * identity, stamped with the template id, ahead of the template's own steps. Instantiate runs the
 * stored template, then numbers the net components it finds on the new entity.
 */
#include "platform/netfw/SpawnRegistry.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetComponent.h"
#include "platform/netfw/NetworkIdentity.h"

namespace sixdice {

bool SpawnRegistry::Register(std::string templateId, EntityTemplate entityTemplate) {
    if (templateId.empty() || templates_.contains(templateId)) {
        Log::Error("Cannot register spawn template \"" + templateId + "\": the id is empty or taken");
        return false;
    }
    // The lambda holds its own copy of the id, because the string is moved into the map below.
    entityTemplate.components.insert(entityTemplate.components.begin(), [templateId](Entity& entity) {
        entity.AddComponent<NetworkIdentity>().templateId_ = templateId;
    });
    templates_.emplace(std::move(templateId), std::move(entityTemplate));
    return true;
}

const EntityTemplate* SpawnRegistry::Find(std::string_view templateId) const {
    const auto it = templates_.find(templateId);
    return it != templates_.end() ? &it->second : nullptr;
}

Entity* SpawnRegistry::Instantiate(Scene& scene, std::string_view templateId, Entity* parent) const {
    const EntityTemplate* entityTemplate = Find(templateId);
    if (entityTemplate == nullptr) {
        Log::Error("Unknown spawn template \"" + std::string(templateId) + "\"");
        return nullptr;
    }
    Entity& entity = entityTemplate->Instantiate(scene, parent);
    const std::vector<NetComponent*> components = entity.GetComponents<NetComponent>();
    // Slots count from 0 in GetComponents order. They are set only after the template has run, so
    // its component steps cannot rely on netSlot_.
    for (std::size_t slot = 0; slot < components.size(); ++slot) {
        components[slot]->netSlot_ = static_cast<int>(slot);
    }
    return &entity;
}

}  // namespace sixdice
