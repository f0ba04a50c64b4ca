/*
 * Converts between Euler degrees and quaternions, and measures or builds the turn between two
 * directions.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

namespace sixdice {

Quat EulerDegrees(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, VEC_RIGHT);
    const Quat qy = glm::angleAxis(r.y, VEC_UP);
    const Quat qz = glm::angleAxis(r.z, VEC_FORWARD);
    return qy * qx * qz;
}

Vec3 ToEulerDegrees(const Quat& q) {
    // Inverse of Y·X·Z: pitch about X comes from the rotated forward axis's height.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // The third column of Y·X·Z is (sin y cos x, -sin x, cos y cos x). Rounding can push the sine
    // just past 1, where asin gives NaN, hence the clamp.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, Y and Z turn about the same line, so Z stays 0 and Y takes
        // the whole turn: (90, 50, 20) comes back as (90, 30, 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Negative angles move up a full turn, so -30 is returned as 330.
        if (deg[i] < 0.0f) {
            deg[i] += 360.0f;
        }
    }
    return deg;
}

float AngleDegrees(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la <= 0.0f || lb <= 0.0f) {
        return 0.0f;
    }
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

// Neither direction may have zero length, as both are normalized here.
Quat FromToRotation(const Vec3& from, const Vec3& to) {
    return glm::rotation(glm::normalize(from), glm::normalize(to));
}

}  // namespace sixdice
