#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/EntityTemplate.h"

namespace sixdice {

class Entity;
class Scene;

// The templates networked entities are built from, by an id that is the same in every build that
// plays together. A spawn names the id, and each client builds its own copy from it.
class SpawnRegistry {
public:
    // Adds a NetworkIdentity ahead of the template's own components, so the template must not add one.
    // False, with a logged error, for an empty or already registered id.
    bool Register(std::string templateId, EntityTemplate entityTemplate);
    const EntityTemplate* Find(std::string_view templateId) const;

    // Null, with a logged error, for an unknown id.
    Entity* Instantiate(Scene& scene, std::string_view templateId, Entity* parent = nullptr) const;

private:
    std::map<std::string, EntityTemplate, std::less<>> templates_;
};

}  // namespace sixdice
