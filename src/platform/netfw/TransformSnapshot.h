#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/netfw/Serialize.h"

namespace sixdice {

// One body's pose on the wire: positions in millimetre steps (when a unit is a metre) within a
// bounded range around the origin, rotations as a smallest-three quaternion in 32 bits.
struct TransformSnapshot {
    static constexpr float POSITION_STEP = 0.001f;
    // Farther out a pose is clamped to this many units from the origin on each axis.
    static constexpr float POSITION_LIMIT = 1000.0f;
    static constexpr std::int32_t POSITION_LIMIT_STEPS = 1000000;

    std::uint32_t netId = 0;
    // The body stopped: its final pose, sent reliably.
    bool atRest = false;
    std::array<std::int32_t, 3> position{};
    std::uint32_t rotation = 0;

    bool operator==(const TransformSnapshot&) const = default;

    static TransformSnapshot FromPose(std::uint32_t netId, const Vec3& position, const Quat& rotation,
                                      bool atRest);
    Vec3 Position() const;
    // Null for bits that name no unit quaternion (only a lying peer sends those).
    std::optional<Quat> Rotation() const;
};

std::array<std::int32_t, 3> EncodePosition(const Vec3& position);
Vec3 DecodePosition(const std::array<std::int32_t, 3>& steps);
// Two bits name the largest component, which is left out and made positive; the other three take
// ten bits each over [-1/sqrt 2, 1/sqrt 2]: about 0.2 degrees at worst.
std::uint32_t EncodeRotation(const Quat& rotation);
std::optional<Quat> DecodeRotation(std::uint32_t bits);

// Zigzag before packing, so small negative steps stay short on the wire.
template <Stream S>
void SerializeZigZag(S& s, std::int32_t& value) {
    auto bits = (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
    s.Packed(bits);
    value = static_cast<std::int32_t>((bits >> 1) ^ (~(bits & 1u) + 1u));
}

template <Stream S>
void Serialize(S& s, TransformSnapshot& snapshot) {
    s.Packed(snapshot.netId);
    s.Bool(snapshot.atRest);
    for (std::int32_t& axis : snapshot.position) {
        SerializeZigZag(s, axis);
    }
    auto rotationBits = static_cast<std::int32_t>(snapshot.rotation);
    s.Int32(rotationBits);
    snapshot.rotation = static_cast<std::uint32_t>(rotationBits);
    if constexpr (S::IsReading()) {
        for (const std::int32_t axis : snapshot.position) {
            if (axis < -TransformSnapshot::POSITION_LIMIT_STEPS ||
                axis > TransformSnapshot::POSITION_LIMIT_STEPS) {
                s.Fail("a snapshot position lies outside the table range");
                return;
            }
        }
        if (s.Ok() && !snapshot.Rotation()) {
            s.Fail("a snapshot rotation is not a unit quaternion");
        }
    }
}

}  // namespace sixdice
