#pragma once

#include <functional>
#include <vector>

namespace sixdice {

class Component;
class Entity;

// Components cannot be copied in place: a copier adds an equal component to the target when it knows
// the source's type, and says whether it did. The renderer brings copiers for its mesh and outline.
using ComponentCopier = std::function<bool(const Component& source, Entity& target)>;

// A new entity like `source` under `parent`: name, tag, layer, active flag, local pose and, in order,
// its children. Of the components only those a copier knows are copied; they wake once the whole
// copy is built, as a template's do.
Entity& CopyEntity(const Entity& source, Entity* parent, const std::vector<ComponentCopier>& copiers);

}  // namespace sixdice
