/*
 * Computes the varied force, spin and orientation of a throw from the scene's random source.
 */
#include "table/DiceGroup.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "table/RandomPoint.h"

namespace sixdice {

Vec3 DiceGroup::ThrowForce() {
    // The 3x3 part drops the translation, so the group's rotation and scale shape the throw but
    // its position does not.
    const Vec3 world = glm::mat3(GetEntity().LocalToWorld()) * throwVector;
    return SlightRandomForce(world);
}

Vec3 DiceGroup::SlightRandomForce(const Vec3& inputForce) {
    Random& random = GetScene().GetRandom();
    const float a = random.Range(-1.0f, 1.0f);
    const float b = random.Range(-1.0f, 1.0f);
    const float c = random.Range(-1.0f, 1.0f);
    return inputForce + Vec3(a, b, c);
}

Vec3 DiceGroup::ThrowTorque() {
    return RandomInsideUnitSphere(GetScene().GetRandom()) * 2.0f;
}

Quat DiceGroup::RandomAlignedRotation() {
    Random& random = GetScene().GetRandom();
    // The draw must stay within 0 to 3, the indices of degrees; 1 gives 90.
    const float x = degrees[static_cast<size_t>(random.Range(0, 4))];
    const float y = degrees[static_cast<size_t>(random.Range(0, 4))];
    const float z = degrees[static_cast<size_t>(random.Range(0, 4))];
    return EulerDegrees(Vec3(x, y, z));
}

}  // namespace sixdice
