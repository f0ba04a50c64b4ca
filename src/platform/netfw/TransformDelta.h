#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/netfw/BitStream.h"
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
// A moving body's differences count in coarser quanta: rounded to 2 mm and two rotation steps, its
// pose is off by at most 1 mm and under half a degree, a fraction of a pixel for a die 1.5 units wide.
// Both ends add the same rounded difference to the same prediction, so the error never builds up; a
// resting pose is sent exact.
struct TransformDeltaEntry {
    static constexpr std::int32_t MOVING_POSITION_QUANTUM = 2;
    static constexpr std::int32_t MOVING_ROTATION_QUANTUM = 2;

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

// The bodies that changed since the tables the client last acknowledged, sent as one bit stream that
// fills the rest of its message: a send of twelve moving dice fits in a few dozen bytes.
struct TransformDelta {
    // Only the low bits of a sequence travel; the client takes the nearest to its newest. Unreliable
    // sends never arrive older than one already read, and a reliable one is late by seconds at most.
    static constexpr int SEQUENCE_BITS = 10;
    static constexpr std::uint32_t SEQUENCE_MASK = (1u << SEQUENCE_BITS) - 1;
    // Residual codes' orders fit in three bits.
    static constexpr std::uint32_t MAX_ORDER = 7;

    std::uint32_t sequence = 0;  // each client's sends count from 1
    // Since the newest baseline's send, or the host's clock itself without one: a send interval
    // takes a byte where the clock would take four or five.
    std::uint32_t elapsedMs = 0;
    // Each counts sends back from the one before (the first from this send); 0 ends the list.
    std::array<std::uint32_t, 3> baselineAges{};
    // Exponential-Golomb orders of this send's residuals, chosen by the host to fit their sizes.
    std::uint32_t positionOrder = 2;
    std::uint32_t rotationOrder = 2;
    std::vector<TransformDeltaEntry> entries;
};

// How a send's entries are laid out, told once in its header.
struct TransformDeltaLayout {
    bool consecutiveIds = false;  // every net id follows the one before: no gaps after the first
    bool noFlags = false;         // every body moving and predicted: no flag bits at all
    std::uint32_t positionOrder = 2;
    std::uint32_t rotationOrder = 2;
};

template <class B>
void SerializeBits(B& b, TransformDeltaEntry& entry, bool first, const TransformDeltaLayout& layout) {
    constexpr int FIRST_ID_ORDER = 4;
    constexpr int GAP_ORDER = 0;
    constexpr int WHOLE_POSITION_ORDER = 10;
    // After the first, gaps are at least one; neighbouring bodies cost a single bit.
    std::uint32_t gap = first ? entry.netIdGap : entry.netIdGap - 1;
    if (first || !layout.consecutiveIds) {
        b.Unsigned(gap, first ? FIRST_ID_ORDER : GAP_ORDER);
    }
    // A moving body with a prediction, the common case, needs no flags.
    std::uint32_t flagged = entry.flags != 0 ? 1 : 0;
    if (!layout.noFlags) {
        b.Bits(flagged, 1);
    }
    std::uint32_t flags = entry.flags & 15u;
    if (flagged != 0) {
        b.Bits(flags, 4);
    }
    if constexpr (B::IsReading()) {
        // A gap past the last id wraps to 0 here, which the delta's reader refuses.
        entry.netIdGap = first ? gap : layout.consecutiveIds ? 1 : gap + 1;
        entry.flags = flagged != 0 ? flags : 0;
    }
    if ((entry.flags & TransformDeltaEntry::NEW_LARGEST) != 0) {
        b.Bits(entry.largest, 2);
    }
    const int order = (entry.flags & TransformDeltaEntry::WHOLE_POSITION) != 0
                          ? WHOLE_POSITION_ORDER
                          : static_cast<int>(layout.positionOrder);
    for (std::int32_t& axis : entry.position) {
        b.Signed(axis, order);
    }
    if ((entry.flags & TransformDeltaEntry::WHOLE_ROTATION) != 0) {
        b.Bits(entry.rotation, 32);
    } else {
        for (std::int32_t& component : entry.rotationResidual) {
            b.Signed(component, static_cast<int>(layout.rotationOrder));
        }
    }
}

template <class B>
void SerializeBits(B& b, TransformDelta& delta) {
    constexpr int ELAPSED_ORDER = 5;
    constexpr int HOST_CLOCK_ORDER = 20;
    std::uint32_t sequence = delta.sequence & TransformDelta::SEQUENCE_MASK;
    b.Bits(sequence, TransformDelta::SEQUENCE_BITS);
    std::uint32_t baselines = 0;
    while (baselines < delta.baselineAges.size() && delta.baselineAges[baselines] != 0) {
        ++baselines;
    }
    b.Bits(baselines, 2);
    for (std::uint32_t i = 0; i < baselines; ++i) {
        std::uint32_t extra = delta.baselineAges[i] - 1;  // ages are at least one
        b.Unsigned(extra, 0);
        if constexpr (B::IsReading()) {
            delta.baselineAges[i] = extra + 1;
            if (delta.baselineAges[i] == 0) {
                b.Fail();
            }
        }
    }
    b.Unsigned(delta.elapsedMs, baselines > 0 ? ELAPSED_ORDER : HOST_CLOCK_ORDER);
    b.Bits(delta.positionOrder, 3);
    b.Bits(delta.rotationOrder, 3);
    TransformDeltaLayout layout{true, true, delta.positionOrder, delta.rotationOrder};
    for (std::size_t i = 0; i < delta.entries.size(); ++i) {
        layout.consecutiveIds = layout.consecutiveIds && (i == 0 || delta.entries[i].netIdGap == 1);
        layout.noFlags = layout.noFlags && delta.entries[i].flags == 0;
    }
    std::uint32_t consecutive = layout.consecutiveIds ? 1 : 0;
    std::uint32_t plain = layout.noFlags ? 1 : 0;
    b.Bits(consecutive, 1);
    b.Bits(plain, 1);
    layout.consecutiveIds = consecutive != 0;
    layout.noFlags = plain != 0;
    auto count = static_cast<std::uint32_t>(delta.entries.size());
    b.Unsigned(count, 0);
    if constexpr (B::IsReading()) {
        delta.sequence = sequence;
        // Every entry takes at least eight bits: no count beyond what the rest could hold.
        if (count > b.RemainingBits() / 8) {
            b.Fail();
            return;
        }
        delta.entries.resize(count);
    }
    bool first = true;
    for (TransformDeltaEntry& entry : delta.entries) {
        SerializeBits(b, entry, first, layout);
        first = false;
    }
}

template <Stream S>
void Serialize(S& s, TransformDelta& delta) {
    if constexpr (S::IsReading()) {
        BitReader bits(s.ReadRest());
        SerializeBits(bits, delta);
        if (!bits.Ok() || !bits.AtEnd()) {
            s.Fail("its bits are cut short or broken");
        }
    } else {
        BitWriter bits;
        SerializeBits(bits, delta);
        s.WriteBytes(bits.Bytes());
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

// Client: the whole sequence of a send from its low bits, nearest to the newest sequence received.
std::uint32_t UnwrapSequence(std::uint32_t lowBits, std::uint32_t newest);
// The host's clock at a send, from the delta and the baselines it names.
std::uint32_t HostTimeMs(const TransformDelta& delta, const Baselines& baselines);

// Host: the delta carrying `changed` (sorted by net id) against the client's tables. Moving bodies
// arrive within half a quantum of `changed`: the poses to keep are the ones ApplyTransformDelta gives.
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
