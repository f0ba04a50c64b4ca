/*
 * Turns a body's pose into integers for the wire and back: a position becomes whole steps on each
 * axis, a rotation one packed 32-bit word without its largest component. Encoding clamps and
 * rounds, so a round trip is generally inexact, while decoding a rotation can refuse its bits.
 * FromPose, Position and Rotation only join the free functions below, which keep no state.
 */
#include "platform/netfw/TransformSnapshot.h"

#include <algorithm>
#include <cmath>

namespace sixdice {

namespace {

constexpr float SQRT_HALF = 0.70710678f;
constexpr std::uint32_t COMPONENT_MAX = 1023;

}  // namespace

TransformSnapshot TransformSnapshot::FromPose(std::uint32_t netId, const Vec3& position, const Quat& rotation,
                                              bool atRest) {
    TransformSnapshot snapshot;
    snapshot.netId = netId;
    snapshot.atRest = atRest;
    snapshot.position = EncodePosition(position);
    snapshot.rotation = EncodeRotation(rotation);
    return snapshot;
}

Vec3 TransformSnapshot::Position() const {
    return DecodePosition(position);
}

std::optional<Quat> TransformSnapshot::Rotation() const {
    return DecodeRotation(rotation);
}

std::array<std::int32_t, 3> EncodePosition(const Vec3& position) {
    std::array<std::int32_t, 3> steps{};
    for (int axis = 0; axis < 3; ++axis) {
        // 2000 units clamps to 1000 and becomes 1000000 steps, the last value the snapshot reader
        // accepts; 0.25 becomes 250.
        const float clamped =
            std::clamp(position[axis], -TransformSnapshot::POSITION_LIMIT, TransformSnapshot::POSITION_LIMIT);
        // NaN fails both clamp comparisons; it lands on the origin rather than in undefined behaviour.
        steps[axis] = std::isfinite(clamped)
                          ? static_cast<std::int32_t>(std::lround(clamped / TransformSnapshot::POSITION_STEP))
                          : 0;
    }
    return steps;
}

Vec3 DecodePosition(const std::array<std::int32_t, 3>& steps) {
    return Vec3(static_cast<float>(steps[0]), static_cast<float>(steps[1]), static_cast<float>(steps[2])) *
           TransformSnapshot::POSITION_STEP;
}

std::uint32_t EncodeRotation(const Quat& rotation) {
    const Quat q = glm::normalize(rotation);
    const float components[4] = {q.x, q.y, q.z, q.w};
    std::uint32_t largest = 0;
    for (std::uint32_t i = 1; i < 4; ++i) {
        if (std::abs(components[i]) > std::abs(components[largest])) {
            largest = i;
        }
    }
    // q and -q are the same rotation: make the dropped one positive so it can be rebuilt.
    const float sign = components[largest] < 0.0f ? -1.0f : 1.0f;
    std::uint32_t bits = largest << 30;
    int shift = 20;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i == largest) {
            continue;
        }
        // Maps [-1/sqrt 2, 1/sqrt 2] onto [0, 1]; only the largest component can lie outside that
        // range. The identity's zeros give 0.5 * 1023 = 511.5, rounded to 512, so they decode to
        // about 0.0007 and not to exactly zero.
        const float unit = (components[i] * sign / SQRT_HALF + 1.0f) * 0.5f;
        const auto step = static_cast<std::uint32_t>(
            std::lround(std::clamp(unit, 0.0f, 1.0f) * static_cast<float>(COMPONENT_MAX)));
        bits |= step << shift;
        shift -= 10;
    }
    return bits;
}

std::optional<Quat> DecodeRotation(std::uint32_t bits) {
    const std::uint32_t largest = bits >> 30;
    float components[4] = {};
    float sumOfSquares = 0.0f;
    int shift = 20;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i == largest) {
            continue;
        }
        const auto step = static_cast<float>((bits >> shift) & COMPONENT_MAX);
        components[i] = (step / static_cast<float>(COMPONENT_MAX) * 2.0f - 1.0f) * SQRT_HALF;
        sumOfSquares += components[i] * components[i];
        shift -= 10;
    }
    // Three components at the far end would sum to 1.5, leaving no real root for the fourth. Bits
    // from EncodeRotation stay near 0.75 at most, since the dropped component's square is at least
    // a quarter.
    if (sumOfSquares > 1.0f) {
        return std::nullopt;
    }
    components[largest] = std::sqrt(1.0f - sumOfSquares);
    // Quat takes w first, while the array holds x, y, z, w.
    return glm::normalize(Quat(components[3], components[0], components[1], components[2]));
}

}  // namespace sixdice
