#include "platform/netfw/TransformDelta.h"

#include <algorithm>
#include <cmath>

namespace sixdice {

namespace {

constexpr std::uint32_t COMPONENT_BITS = 10;
constexpr std::int32_t COMPONENT_MAX = (1 << COMPONENT_BITS) - 1;

struct Prediction {
    bool known = false;  // the client holds a pose of the body
    std::array<std::int32_t, 3> position{};
    std::uint32_t largest = 0;  // the rotation's dropped component
    std::array<std::int32_t, 3> components{};
};

std::array<std::int32_t, 3> Components(std::uint32_t bits) {
    return {static_cast<std::int32_t>(bits >> 20 & COMPONENT_MAX),
            static_cast<std::int32_t>(bits >> 10 & COMPONENT_MAX),
            static_cast<std::int32_t>(bits & COMPONENT_MAX)};
}

std::int64_t SquareRoot(std::int64_t value) {
    std::int64_t root =
        static_cast<std::int64_t>(std::sqrt(static_cast<double>(std::max<std::int64_t>(value, 0))));
    // The floating estimate may be one off either way; settle it in integers.
    while (root > 0 && root * root > value) {
        --root;
    }
    while ((root + 1) * (root + 1) <= value) {
        ++root;
    }
    return root;
}

// The rotation's three kept components as they would be with `largest` left out instead. In units of
// 2 * step - 1023 the four components' squares add up to 2 * 1023^2, so the one left out follows in
// integers, the same on every machine.
std::array<std::int32_t, 3> ComponentsAs(std::uint32_t bits, std::uint32_t largest) {
    const std::uint32_t dropped = bits >> 30;
    const std::array<std::int32_t, 3> kept = Components(bits);
    if (dropped == largest) {
        return kept;
    }
    std::array<std::int64_t, 4> units{};
    std::int64_t sum = 0;
    for (std::uint32_t i = 0, k = 0; i < 4; ++i) {
        if (i != dropped) {
            units[i] = 2 * static_cast<std::int64_t>(kept[k++]) - COMPONENT_MAX;
            sum += units[i] * units[i];
        }
    }
    units[dropped] = SquareRoot(2 * static_cast<std::int64_t>(COMPONENT_MAX) * COMPONENT_MAX - sum);
    const std::int64_t sign = units[largest] < 0 ? -1 : 1;
    std::array<std::int32_t, 3> components{};
    for (std::uint32_t i = 0, k = 0; i < 4; ++i) {
        if (i != largest) {
            components[k++] = static_cast<std::int32_t>(
                std::clamp<std::int64_t>((sign * units[i] + COMPONENT_MAX) / 2, 0, COMPONENT_MAX));
        }
    }
    return components;
}

std::uint32_t Bits(std::uint32_t largest, const std::array<std::int32_t, 3>& components) {
    return largest << 30 | static_cast<std::uint32_t>(components[0]) << 20 |
           static_cast<std::uint32_t>(components[1]) << 10 | static_cast<std::uint32_t>(components[2]);
}

// Longest gap between tables a prediction spans, in sends; beyond it the products below could
// overflow, and the motion has long changed anyway.
constexpr std::int64_t MAX_GAP_SENDS = 64;

// Where a value goes next, from the tables at hand, newest first: it stays with one, moves on at its
// velocity with two, and follows its acceleration with three. Integer steps only, so host and client
// predict the very same numbers on any machine.
struct Fit {
    int points = 0;
    // Send sequence numbers, newest first. Sends keep a steady beat while bodies move, and the
    // millisecond stamps would add their rounding to every prediction.
    std::array<std::int64_t, 3> times{};

    std::int64_t At(const std::array<std::int64_t, 3>& values, std::int64_t t, std::int64_t low,
                    std::int64_t high) const {
        std::int64_t value = values[0];
        if (points == 2) {
            value = values[0] + (values[0] - values[1]) * (t - times[0]) / (times[0] - times[1]);
        } else if (points == 3) {
            // Lagrange through the three points, over one common denominator.
            const std::int64_t t0 = times[0], t1 = times[1], t2 = times[2];
            const std::int64_t d01 = t0 - t1, d02 = t0 - t2, d12 = t1 - t2;
            const std::int64_t numerator = values[0] * (t - t1) * (t - t2) * d12 -
                                           values[1] * (t - t0) * (t - t2) * d02 +
                                           values[2] * (t - t0) * (t - t1) * d01;
            value = numerator / (d01 * d02 * d12);
        }
        return std::clamp(value, low, high);
    }
};

// With `largest`, the rotation is predicted as seen with that component left out; else with the one
// the newest pose leaves out.
Prediction Predict(std::uint32_t netId, std::uint32_t sequence, const Baselines& tables,
                   std::optional<std::uint32_t> largest = std::nullopt) {
    Prediction prediction;
    std::array<const TransformSnapshot*, 3> poses{};
    Fit fit;
    for (const PoseTable* table : tables) {
        const TransformSnapshot* pose = table != nullptr ? table->Find(netId) : nullptr;
        const std::int64_t later =
            fit.points == 0 ? sequence : fit.times[static_cast<size_t>(fit.points - 1)];
        // A body that had stopped moves on from where it lay; a fit needs earlier, near sends.
        if (pose == nullptr || (fit.points > 0 && poses[0]->atRest) || table->sequence >= later ||
            later - table->sequence > MAX_GAP_SENDS) {
            break;
        }
        poses[static_cast<size_t>(fit.points)] = pose;
        fit.times[static_cast<size_t>(fit.points)] = table->sequence;
        ++fit.points;
    }
    if (fit.points == 0) {
        return prediction;
    }
    prediction.known = true;
    prediction.largest = largest.value_or(poses[0]->rotation >> 30);
    for (int axis = 0; axis < 3; ++axis) {
        std::array<std::int64_t, 3> values{};
        for (int i = 0; i < fit.points; ++i) {
            values[static_cast<size_t>(i)] = poses[static_cast<size_t>(i)]->position[axis];
        }
        prediction.position[axis] =
            static_cast<std::int32_t>(fit.At(values, sequence, -TransformSnapshot::POSITION_LIMIT_STEPS,
                                             TransformSnapshot::POSITION_LIMIT_STEPS));
    }
    std::array<std::array<std::int32_t, 3>, 3> components{};
    for (int i = 0; i < fit.points; ++i) {
        components[static_cast<size_t>(i)] =
            ComponentsAs(poses[static_cast<size_t>(i)]->rotation, prediction.largest);
    }
    for (size_t c = 0; c < 3; ++c) {
        std::array<std::int64_t, 3> values{};
        for (size_t i = 0; i < static_cast<size_t>(fit.points); ++i) {
            values[i] = components[i][c];
        }
        prediction.components[c] = static_cast<std::int32_t>(fit.At(values, sequence, 0, COMPONENT_MAX));
    }
    return prediction;
}

// Exponential-Golomb codes: order k spends k + 1 bits on values under 2^k and two more for each
// doubling beyond.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            Bit((value >> i & 1u) != 0);
        }
    }
    void Unsigned(std::uint32_t value, int order) {
        const std::uint64_t shifted = static_cast<std::uint64_t>(value) + (std::uint64_t{1} << order);
        int length = 0;
        while ((shifted >> (length + 1)) != 0) {
            ++length;
        }
        for (int i = order; i < length; ++i) {
            Bit(false);
        }
        for (int i = length; i >= 0; --i) {
            Bit((shifted >> i & 1u) != 0);
        }
    }
    void Signed(std::int32_t value, int order) {
        Unsigned((static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31), order);
    }
    std::string Take() { return std::move(bytes_); }

private:
    void Bit(bool one) {
        if (used_ % 8 == 0) {
            bytes_.push_back('\0');
        }
        if (one) {
            bytes_.back() =
                static_cast<char>(static_cast<unsigned char>(bytes_.back()) | 0x80u >> (used_ % 8));
        }
        ++used_;
    }
    std::string bytes_;
    std::size_t used_ = 0;
};

class BitReader {
public:
    explicit BitReader(const std::string& bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    // Only zero bits may pad the last byte.
    bool AtEnd() const {
        for (std::size_t i = used_; i < bytes_.size() * 8; ++i) {
            if ((static_cast<unsigned char>(bytes_[i / 8]) & 0x80u >> (i % 8)) != 0) {
                return false;
            }
        }
        return used_ + 8 > bytes_.size() * 8;
    }
    std::uint32_t Bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 1 | (Bit() ? 1u : 0u);
        }
        return value;
    }
    std::uint32_t Unsigned(int order) {
        int zeros = 0;
        while (ok_ && !Bit()) {
            if (++zeros + order > 32) {
                ok_ = false;
            }
        }
        const int length = zeros + order;
        std::uint64_t shifted = 1;
        for (int i = 0; i < length && ok_; ++i) {
            shifted = shifted << 1 | (Bit() ? 1u : 0u);
        }
        const std::uint64_t value = shifted - (std::uint64_t{1} << order);
        if (value > 0xFFFFFFFFu) {
            ok_ = false;
        }
        return ok_ ? static_cast<std::uint32_t>(value) : 0;
    }
    std::int32_t Signed(int order) {
        const std::uint32_t bits = Unsigned(order);
        return static_cast<std::int32_t>((bits >> 1) ^ (~(bits & 1u) + 1u));
    }

private:
    bool Bit() {
        if (used_ >= bytes_.size() * 8) {
            ok_ = false;
            return false;
        }
        const bool one = (static_cast<unsigned char>(bytes_[used_ / 8]) & 0x80u >> (used_ % 8)) != 0;
        ++used_;
        return one;
    }
    const std::string& bytes_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

constexpr int FIRST_ID_ORDER = 4;
constexpr int GAP_ORDER = 0;
constexpr int RESIDUAL_ORDER = 2;
constexpr int WHOLE_POSITION_ORDER = 10;

}  // namespace

std::string PackDeltaEntries(const std::vector<TransformDeltaEntry>& entries) {
    BitWriter writer;
    writer.Unsigned(static_cast<std::uint32_t>(entries.size()), 0);
    bool first = true;
    for (const TransformDeltaEntry& entry : entries) {
        // After the first, gaps are at least one; neighbouring bodies cost a single bit.
        writer.Unsigned(first ? entry.netIdGap : entry.netIdGap - 1, first ? FIRST_ID_ORDER : GAP_ORDER);
        first = false;
        // A moving body with a prediction, the common case, needs no flags.
        writer.Bits(entry.flags != 0 ? 1u : 0u, 1);
        if (entry.flags != 0) {
            writer.Bits(entry.flags & 15u, 4);
        }
        if ((entry.flags & TransformDeltaEntry::NEW_LARGEST) != 0) {
            writer.Bits(entry.largest & 3u, 2);
        }
        const int positionOrder =
            (entry.flags & TransformDeltaEntry::WHOLE_POSITION) != 0 ? WHOLE_POSITION_ORDER : RESIDUAL_ORDER;
        for (const std::int32_t axis : entry.position) {
            writer.Signed(axis, positionOrder);
        }
        if ((entry.flags & TransformDeltaEntry::WHOLE_ROTATION) != 0) {
            writer.Bits(entry.rotation, 32);
        } else {
            for (const std::int32_t component : entry.rotationResidual) {
                writer.Signed(component, RESIDUAL_ORDER);
            }
        }
    }
    return writer.Take();
}

std::optional<std::vector<TransformDeltaEntry>> UnpackDeltaEntries(const std::string& bits) {
    BitReader reader(bits);
    const std::uint32_t count = reader.Unsigned(0);
    // Every entry takes at least eight bits: no count beyond what the bytes could hold.
    if (!reader.Ok() || count > bits.size()) {
        return std::nullopt;
    }
    std::vector<TransformDeltaEntry> entries(count);
    bool first = true;
    for (TransformDeltaEntry& entry : entries) {
        entry.netIdGap = first ? reader.Unsigned(FIRST_ID_ORDER) : reader.Unsigned(GAP_ORDER) + 1;
        first = false;
        entry.flags = reader.Bits(1) != 0 ? reader.Bits(4) : 0;
        if ((entry.flags & TransformDeltaEntry::NEW_LARGEST) != 0) {
            entry.largest = reader.Bits(2);
        }
        const int positionOrder =
            (entry.flags & TransformDeltaEntry::WHOLE_POSITION) != 0 ? WHOLE_POSITION_ORDER : RESIDUAL_ORDER;
        for (std::int32_t& axis : entry.position) {
            axis = reader.Signed(positionOrder);
        }
        if ((entry.flags & TransformDeltaEntry::WHOLE_ROTATION) != 0) {
            entry.rotation = reader.Bits(32);
        } else {
            for (std::int32_t& component : entry.rotationResidual) {
                component = reader.Signed(RESIDUAL_ORDER);
            }
        }
    }
    if (!reader.Ok() || !reader.AtEnd()) {
        return std::nullopt;
    }
    return entries;
}

const TransformSnapshot* PoseTable::Find(std::uint32_t netId) const {
    const auto it =
        std::lower_bound(poses.begin(), poses.end(), netId,
                         [](const TransformSnapshot& pose, std::uint32_t id) { return pose.netId < id; });
    return it != poses.end() && it->netId == netId ? &*it : nullptr;
}

TransformDelta MakeTransformDelta(std::uint32_t sequence, std::uint32_t hostTimeMs,
                                  const std::vector<TransformSnapshot>& changed, const Baselines& baselines) {
    TransformDelta delta;
    delta.sequence = sequence;
    delta.hostTimeMs = hostTimeMs;
    std::uint32_t later = sequence;
    for (size_t i = 0; i < baselines.size() && baselines[i] != nullptr; ++i) {
        delta.baselineAges[i] = later - baselines[i]->sequence;
        later = baselines[i]->sequence;
    }
    std::uint32_t lastId = 0;
    for (const TransformSnapshot& pose : changed) {
        TransformDeltaEntry entry;
        entry.netIdGap = pose.netId - lastId;
        lastId = pose.netId;
        entry.flags = pose.atRest ? TransformDeltaEntry::AT_REST : 0;
        Prediction prediction = Predict(pose.netId, sequence, baselines);
        if (prediction.known && pose.rotation >> 30 != prediction.largest) {
            entry.flags |= TransformDeltaEntry::NEW_LARGEST;
            entry.largest = pose.rotation >> 30;
            prediction = Predict(pose.netId, sequence, baselines, entry.largest);
        }
        if (!prediction.known) {
            entry.flags |= TransformDeltaEntry::WHOLE_POSITION;
            entry.position = pose.position;
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                entry.position[axis] = pose.position[axis] - prediction.position[axis];
            }
        }
        if (!prediction.known) {
            entry.flags |= TransformDeltaEntry::WHOLE_ROTATION;
            entry.rotation = pose.rotation;
        } else {
            const std::array<std::int32_t, 3> components = Components(pose.rotation);
            for (int i = 0; i < 3; ++i) {
                entry.rotationResidual[i] = components[i] - prediction.components[i];
            }
        }
        delta.entries.push_back(entry);
    }
    return delta;
}

std::optional<std::vector<TransformSnapshot>> ApplyTransformDelta(const TransformDelta& delta,
                                                                  const Baselines& baselines,
                                                                  std::string& error) {
    std::vector<TransformSnapshot> poses;
    std::uint32_t lastId = 0;
    for (const TransformDeltaEntry& entry : delta.entries) {
        if ((entry.netIdGap == 0 && !poses.empty()) || entry.netIdGap > ~std::uint32_t{0} - lastId) {
            error = "its bodies are not in net id order";
            return std::nullopt;
        }
        TransformSnapshot pose;
        pose.netId = lastId + entry.netIdGap;
        lastId = pose.netId;
        pose.atRest = (entry.flags & TransformDeltaEntry::AT_REST) != 0;
        const bool newLargest = (entry.flags & TransformDeltaEntry::NEW_LARGEST) != 0;
        const Prediction prediction =
            Predict(pose.netId, delta.sequence, baselines,
                    newLargest ? std::optional<std::uint32_t>(entry.largest & 3u) : std::nullopt);
        const bool wholePosition = (entry.flags & TransformDeltaEntry::WHOLE_POSITION) != 0;
        const bool wholeRotation = (entry.flags & TransformDeltaEntry::WHOLE_ROTATION) != 0;
        if (!prediction.known && (!wholePosition || !wholeRotation)) {
            error = "it builds on a pose the client does not hold";
            return std::nullopt;
        }
        for (int axis = 0; axis < 3; ++axis) {
            const std::int64_t steps = static_cast<std::int64_t>(entry.position[axis]) +
                                       (wholePosition ? 0 : prediction.position[axis]);
            if (steps < -TransformSnapshot::POSITION_LIMIT_STEPS ||
                steps > TransformSnapshot::POSITION_LIMIT_STEPS) {
                error = "a position lies outside the table range";
                return std::nullopt;
            }
            pose.position[axis] = static_cast<std::int32_t>(steps);
        }
        if (wholeRotation) {
            pose.rotation = entry.rotation;
        } else {
            std::array<std::int32_t, 3> components{};
            for (int i = 0; i < 3; ++i) {
                const std::int64_t value =
                    static_cast<std::int64_t>(prediction.components[i]) + entry.rotationResidual[i];
                if (value < 0 || value > COMPONENT_MAX) {
                    error = "a rotation is not a unit quaternion";
                    return std::nullopt;
                }
                components[i] = static_cast<std::int32_t>(value);
            }
            pose.rotation = Bits(prediction.largest, components);
        }
        if (!pose.Rotation()) {
            error = "a rotation is not a unit quaternion";
            return std::nullopt;
        }
        poses.push_back(pose);
    }
    return poses;
}

PoseTable MergePoses(const PoseTable* baseline, std::uint32_t sequence, std::uint32_t hostTimeMs,
                     const std::vector<TransformSnapshot>& changed) {
    PoseTable table;
    table.sequence = sequence;
    table.hostTimeMs = hostTimeMs;
    const std::vector<TransformSnapshot> none;
    const std::vector<TransformSnapshot>& old = baseline != nullptr ? baseline->poses : none;
    auto before = [](const TransformSnapshot& a, const TransformSnapshot& b) { return a.netId < b.netId; };
    // Both sorted; a changed pose replaces the baseline's pose of the same body.
    auto o = old.begin();
    for (const TransformSnapshot& pose : changed) {
        for (; o != old.end() && before(*o, pose); ++o) {
            table.poses.push_back(*o);
        }
        if (o != old.end() && o->netId == pose.netId) {
            ++o;
        }
        table.poses.push_back(pose);
    }
    table.poses.insert(table.poses.end(), o, old.end());
    return table;
}

}  // namespace sixdice
