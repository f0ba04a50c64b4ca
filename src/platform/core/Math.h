#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sixdice {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// World axes: +Y up, +Z forward, +X right.
inline constexpr Vec3 VEC_UP{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 VEC_FORWARD{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 VEC_RIGHT{1.0f, 0.0f, 0.0f};

inline Quat IdentityQuat() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Euler angles in degrees, applied about Z, then X, then Y (the rotation is Y·X·Z).
Quat EulerDegrees(const Vec3& degrees);
Vec3 ToEulerDegrees(const Quat& rotation);

// Angle in degrees between two directions.
float AngleDegrees(const Vec3& a, const Vec3& b);

// Rotation that turns direction `from` onto direction `to` along the shortest arc.
Quat FromToRotation(const Vec3& from, const Vec3& to);

}  // namespace sixdice
