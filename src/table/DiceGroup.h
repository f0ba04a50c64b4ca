#pragma once

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice {

class Entity;

// One side's throw geometry: where each die starts and the nominal throw, with the random variation
// of force, spin and starting orientation.
class DiceGroup : public Component {
public:
    // Nominal throw impulse in this entity's own frame.
    Vec3 throwVector{0.0f};
    // Indexed by the die's indexInGroup.
    std::vector<Entity*> startPositions;

    Vec3 ThrowForce();
    Vec3 SlightRandomForce(const Vec3& inputForce);
    Vec3 ThrowTorque();
    Quat RandomAlignedRotation();

private:
    std::array<float, 4> degrees = {0.0f, 90.0f, 180.0f, 270.0f};
};

}  // namespace sixdice
