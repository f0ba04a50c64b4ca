/*
 * Tests two turned boxes for separation by projecting both onto up to fifteen axes and stopping at
 * the first whose gap exceeds the limit.
 */
#include "platform/physics/BoxOverlap.h"

namespace sixdice {

namespace {

// Cross-product axes of nearly parallel edges say nothing and would divide by almost zero.
constexpr btScalar PARALLEL_AXIS_LENGTH = 1e-6f;

// Half the box's extent along a unit axis. For an unturned box with half extents (1, 2, 3), the x
// axis gives 1.
btScalar Radius(const btVector3& half, const btMatrix3x3& basis, const btVector3& axis) {
    return half.x() * btFabs(basis.getColumn(0).dot(axis)) + half.y() * btFabs(basis.getColumn(1).dot(axis)) +
           half.z() * btFabs(basis.getColumn(2).dot(axis));
}

}  // namespace

bool BoxesApartBy(const btVector3& halfA, const btTransform& poseA, const btVector3& halfB,
                  const btTransform& poseB, btScalar gap) {
    const btMatrix3x3& a = poseA.getBasis();
    const btMatrix3x3& b = poseB.getBasis();
    const btVector3 between = poseB.getOrigin() - poseA.getOrigin();
    auto apart = [&](const btVector3& axis) {
        return btFabs(between.dot(axis)) - Radius(halfA, a, axis) - Radius(halfB, b, axis) > gap;
    };
    for (int i = 0; i < 3; ++i) {
        if (apart(a.getColumn(i)) || apart(b.getColumn(i))) {
            return true;
        }
    }
    // Face axes alone can miss two boxes that are apart edge against edge. Dividing by the length
    // keeps the gap in world units.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const btVector3 axis = a.getColumn(i).cross(b.getColumn(j));
            const btScalar length = axis.length();
            if (length > PARALLEL_AXIS_LENGTH && apart(axis / length)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace sixdice
