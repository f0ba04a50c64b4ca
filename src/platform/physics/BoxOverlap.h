#pragma once

// Private to the physics platform, like PhysicsObject.h.

#include <btBulletDynamicsCommon.h>

namespace sixdice {

// The largest gap between two boxes along the separating axes of box pairs: positive when they are
// apart, and never more than their true distance. Half extents include the collision margin.
btScalar BoxSeparation(const btVector3& halfA, const btTransform& poseA, const btVector3& halfB,
                       const btTransform& poseB);

}  // namespace sixdice
