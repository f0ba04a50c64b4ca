#pragma once

#include "platform/core/Math.h"

namespace sixdice {

// One face of the die: the rotation that puts it on top, squared to the table, and the axis in the
// die's own frame that points out of it.
struct DieRotationData {
    DieRotationData(int faceValue, const Vec3& eulerAngles, const Vec3& sensor)
        : value(faceValue),
          alignedEulerAngles(eulerAngles),
          alignedQuaternion(EulerDegrees(eulerAngles)),
          sensorDirection(sensor) {}

    int value;
    Vec3 alignedEulerAngles;
    Quat alignedQuaternion;
    Vec3 sensorDirection;
};

}  // namespace sixdice
