#pragma once

#include <cstdint>

namespace sixdice {

// Names an entity by its slot in the scene and the slot's generation. The generation moves on when the
// entity goes, so an old handle is known dead even when a new entity takes the same slot or memory.
struct EntityHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 names no entity

    bool operator==(const EntityHandle&) const = default;
};

}  // namespace sixdice
