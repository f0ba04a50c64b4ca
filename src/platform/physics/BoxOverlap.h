#pragma once

// Private to the physics platform, like PhysicsObject.h.

#include <btBulletDynamicsCommon.h>

namespace sixdice {

// Whether the boxes lie more than `gap` apart along one of the separating axes of box pairs (a
// negative gap asks whether they overlap less deeply than that). An axis gap never exceeds the
// boxes' true distance. Half extents include whatever margin the caller counts.
bool BoxesApartBy(const btVector3& halfA, const btTransform& poseA, const btVector3& halfB,
                  const btTransform& poseB, btScalar gap);

}  // namespace sixdice
