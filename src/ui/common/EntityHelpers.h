#pragma once

namespace sixdice {

class Entity;

struct EntityHelpers {
    // Destroys the children with an index below `limit` (every child when `limit` is negative), from
    // the highest index down. They leave the interface at once; the entities go at the end of the frame.
    static void DestroyChildren(Entity& entity, int limit = -1);
};

}  // namespace sixdice
