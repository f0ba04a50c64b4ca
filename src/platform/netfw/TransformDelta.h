#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/netfw/Serialize.h"
#include "platform/netfw/TransformSnapshot.h"

namespace sixdice {

// Every body's pose as one send left the host (sorted by net id); both ends keep the recent ones, so
// a send can name those the client is known to hold and carry only how the bodies differ from them.
struct PoseTable {
    std::uint32_t sequence = 0;
    std::uint32_t hostTimeMs = 0;
    std::vector<TransformSnapshot> poses;

    const TransformSnapshot* Find(std::uint32_t netId) const;
};

// One body in a delta: its pose as the difference from where the baselines predict it (its velocity
// and acceleration in the quantised steps), or whole when the client holds no pose of it yet.
struct TransformDeltaEntry {
    static constexpr std::uint32_t AT_REST = 1;
    static constexpr std::uint32_t WHOLE_POSITION = 2;  // no baseline pose: the steps themselves
    static constexpr std::uint32_t WHOLE_ROTATION = 4;  // the rotation bits, not three residuals
    static constexpr std::uint32_t NEW_LARGEST = 8;     // another component is now the dropped one

    std::uint32_t netIdGap = 0;  // from the previous entry's net id (the first: from 0)
    std::uint32_t flags = 0;
    std::array<std::int32_t, 3> position{};
    std::uint32_t rotation = 0;
    std::array<std::int32_t, 3> rotationResidual{};
    std::uint32_t largest = 0;  // with NEW_LARGEST: the component the residuals leave out
};

// Entries as a bit stream: residuals are mostly a few steps, which bytes would round up to eight bits.
std::string PackDeltaEntries(const std::vector<TransformDeltaEntry>& entries);
// Nothing when the bits end early or hold a code no host writes.
std::optional<std::vector<TransformDeltaEntry>> UnpackDeltaEntries(const std::string& bits);

// The bodies that changed since the tables the client last acknowledged. Each age counts sends back
// from the one before (the first from this send); 0 ends the list.
struct TransformDelta {
    std::uint32_t sequence = 0;
    std::uint32_t hostTimeMs = 0;
    std::array<std::uint32_t, 3> baselineAges{};
    std::vector<TransformDeltaEntry> entries;
};

template <Stream S>
void Serialize(S& s, TransformDelta& delta) {
    s.Packed(delta.sequence);
    s.Packed(delta.hostTimeMs);
    for (std::uint32_t& age : delta.baselineAges) {
        s.Packed(age);
    }
    std::string bits;
    if constexpr (!S::IsReading()) {
        bits = PackDeltaEntries(delta.entries);
    }
    s.String(bits);
    if constexpr (S::IsReading()) {
        std::optional<std::vector<TransformDeltaEntry>> entries = UnpackDeltaEntries(bits);
        if (!entries) {
            s.Fail("its bodies' bits are cut short or broken");
            return;
        }
        delta.entries = std::move(*entries);
    }
}

// The client's latest acknowledged tables, newest first; null where there are fewer.
using Baselines = std::array<const PoseTable*, 3>;

// The client's word that it holds the table of a send.
struct TransformAck {
    std::uint32_t sequence = 0;
};

template <Stream S>
void Serialize(S& s, TransformAck& ack) {
    s.Packed(ack.sequence);
}

// Host: the delta carrying `changed` (sorted by net id) against the client's tables.
TransformDelta MakeTransformDelta(std::uint32_t sequence, std::uint32_t hostTimeMs,
                                  const std::vector<TransformSnapshot>& changed, const Baselines& baselines);
// Client: the poses a delta carries, or nothing with `error` set when it names bodies out of order or
// poses no host sends.
std::optional<std::vector<TransformSnapshot>> ApplyTransformDelta(const TransformDelta& delta,
                                                                  const Baselines& baselines,
                                                                  std::string& error);
// The baseline with the delta's poses put in: the table of the delta's send.
PoseTable MergePoses(const PoseTable* baseline, std::uint32_t sequence, std::uint32_t hostTimeMs,
                     const std::vector<TransformSnapshot>& changed);

}  // namespace sixdice
