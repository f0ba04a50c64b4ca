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

// A rotation's four components in units of 2 * step - 1023, in which their squares add up to
// 2 * 1023^2: the one left out follows in integers, the same on every machine.
using Units = std::array<std::int64_t, 4>;

Units UnitsOf(std::uint32_t bits) {
    const std::uint32_t dropped = bits >> 30;
    const std::array<std::int32_t, 3> kept = Components(bits);
    Units units{};
    std::int64_t sum = 0;
    for (std::uint32_t i = 0, k = 0; i < 4; ++i) {
        if (i != dropped) {
            units[i] = 2 * static_cast<std::int64_t>(kept[k++]) - COMPONENT_MAX;
            sum += units[i] * units[i];
        }
    }
    units[dropped] = SquareRoot(2 * static_cast<std::int64_t>(COMPONENT_MAX) * COMPONENT_MAX - sum);
    return units;
}

// The three kept components with `largest` left out (and made positive).
std::array<std::int32_t, 3> ComponentsFrom(const Units& units, std::uint32_t largest) {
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

// The rotation's three kept components as they would be with `largest` left out instead.
std::array<std::int32_t, 3> ComponentsAs(std::uint32_t bits, std::uint32_t largest) {
    return bits >> 30 == largest ? Components(bits) : ComponentsFrom(UnitsOf(bits), largest);
}

// The Hamilton product in units (x, y, z, w), rounded back to units: one unit is 1 / (1023 sqrt 2),
// so the raw product is divided by that scale, here as a multiply by 2^40 / (1023 sqrt 2) and a shift.
Units Multiply(const Units& a, const Units& b) {
    constexpr std::int64_t INVERSE_SCALE = 759992305;
    constexpr int SHIFT = 40;
    const Units raw = {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                       a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                       a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                       a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    Units product{};
    for (std::size_t i = 0; i < 4; ++i) {
        product[i] = (raw[i] * INVERSE_SCALE + (std::int64_t{1} << (SHIFT - 1))) >> SHIFT;
    }
    return product;
}

// Most sends a spin is carried on by repeated turns; a longer wait falls back to the polynomial fit.
constexpr std::int64_t MAX_SPIN_TURNS = 8;

// A body in flight turns by the same rotation each equal stretch of time (a die's inertia is the
// same about every axis): the turn from `older` to `newer`, applied again for each further `gap`
// sends up to `ahead`. Nothing when `ahead` is not a whole number of gaps.
std::optional<std::array<std::int32_t, 3>> SpinOn(std::uint32_t newer, std::uint32_t older, std::int64_t gap,
                                                  std::int64_t ahead, std::uint32_t largest) {
    if (gap <= 0 || ahead <= 0 || ahead % gap != 0 || ahead / gap > MAX_SPIN_TURNS) {
        return std::nullopt;
    }
    const Units a = UnitsOf(newer);
    Units b = UnitsOf(older);
    // q and -q are one rotation: take the older one on the newer one's side for the shorter turn.
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0) {
        for (std::int64_t& unit : b) {
            unit = -unit;
        }
    }
    const Units turn = Multiply(a, {-b[0], -b[1], -b[2], b[3]});
    Units predicted = a;
    for (std::int64_t i = 0; i < ahead / gap; ++i) {
        predicted = Multiply(turn, predicted);
    }
    return ComponentsFrom(predicted, largest);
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
    if (fit.points >= 2) {
        if (const auto spun = SpinOn(poses[0]->rotation, poses[1]->rotation, fit.times[0] - fit.times[1],
                                     sequence - fit.times[0], prediction.largest)) {
            prediction.components = *spun;
            return prediction;
        }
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

std::int32_t Quantum(std::uint32_t flags, std::int32_t moving) {
    return (flags & TransformDeltaEntry::AT_REST) != 0 ? 1 : moving;
}

// The multiple of `quantum` nearest to `difference`, counted in quanta, that keeps `predicted` plus it
// within [low, high], where `predicted` lies.
std::int32_t Quantise(std::int32_t difference, std::int32_t quantum, std::int64_t predicted, std::int64_t low,
                      std::int64_t high) {
    const std::int32_t half = quantum / 2;
    std::int32_t quanta = difference >= 0 ? (difference + half) / quantum : -((-difference + half) / quantum);
    if (predicted + std::int64_t{quanta} * quantum > high) {
        --quanta;
    } else if (predicted + std::int64_t{quanta} * quantum < low) {
        ++quanta;
    }
    return quanta;
}

// The order whose codes spend the fewest bits on all of `values`.
std::uint32_t BestOrder(const std::vector<std::int32_t>& values) {
    std::uint32_t best = 0;
    long bestBits = -1;
    for (std::uint32_t order = 0; order <= TransformDelta::MAX_ORDER; ++order) {
        long bits = 0;
        for (const std::int32_t value : values) {
            bits += BitWriter::SignedLength(value, static_cast<int>(order));
        }
        if (bestBits < 0 || bits < bestBits) {
            best = order;
            bestBits = bits;
        }
    }
    return best;
}

}  // namespace

std::uint32_t UnwrapSequence(std::uint32_t lowBits, std::uint32_t newest) {
    constexpr std::uint32_t SPAN = TransformDelta::SEQUENCE_MASK + 1;
    const std::uint32_t low = lowBits & TransformDelta::SEQUENCE_MASK;
    // The candidate in the newest one's window, or a window either side when that is nearer.
    std::int64_t sequence = static_cast<std::int64_t>(newest & ~TransformDelta::SEQUENCE_MASK) + low;
    if (sequence - static_cast<std::int64_t>(newest) > SPAN / 2) {
        sequence -= SPAN;
    } else if (static_cast<std::int64_t>(newest) - sequence > SPAN / 2) {
        sequence += SPAN;
    }
    // Sends count from 1.
    while (sequence < 1) {
        sequence += SPAN;
    }
    return static_cast<std::uint32_t>(std::min<std::int64_t>(sequence, 0xFFFFFFFFu));
}

std::uint32_t HostTimeMs(const TransformDelta& delta, const Baselines& baselines) {
    return baselines[0] != nullptr ? baselines[0]->hostTimeMs + delta.elapsedMs : delta.elapsedMs;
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
    delta.elapsedMs = baselines[0] != nullptr ? hostTimeMs - baselines[0]->hostTimeMs : hostTimeMs;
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
            entry.flags |= TransformDeltaEntry::WHOLE_POSITION | TransformDeltaEntry::WHOLE_ROTATION;
            entry.position = pose.position;
            entry.rotation = pose.rotation;
            delta.entries.push_back(entry);
            continue;
        }
        const std::int32_t positionQuantum =
            Quantum(entry.flags, TransformDeltaEntry::MOVING_POSITION_QUANTUM);
        for (int axis = 0; axis < 3; ++axis) {
            entry.position[axis] = Quantise(
                pose.position[axis] - prediction.position[axis], positionQuantum, prediction.position[axis],
                -TransformSnapshot::POSITION_LIMIT_STEPS, TransformSnapshot::POSITION_LIMIT_STEPS);
        }
        const std::int32_t rotationQuantum =
            Quantum(entry.flags, TransformDeltaEntry::MOVING_ROTATION_QUANTUM);
        const std::array<std::int32_t, 3> components = Components(pose.rotation);
        std::array<std::int32_t, 3> received{};
        for (int i = 0; i < 3; ++i) {
            entry.rotationResidual[i] = Quantise(components[i] - prediction.components[i], rotationQuantum,
                                                 prediction.components[i], 0, COMPONENT_MAX);
            received[i] = prediction.components[i] + entry.rotationResidual[i] * rotationQuantum;
        }
        // Rounding can only push the kept components' squares past one where they were on its edge.
        if (!DecodeRotation(Bits(prediction.largest, received))) {
            entry.flags |= TransformDeltaEntry::WHOLE_ROTATION;
            entry.rotation = pose.rotation;
        }
        delta.entries.push_back(entry);
    }
    std::vector<std::int32_t> positions;
    std::vector<std::int32_t> rotations;
    for (const TransformDeltaEntry& entry : delta.entries) {
        if ((entry.flags & TransformDeltaEntry::WHOLE_POSITION) == 0) {
            positions.insert(positions.end(), entry.position.begin(), entry.position.end());
        }
        if ((entry.flags & TransformDeltaEntry::WHOLE_ROTATION) == 0) {
            rotations.insert(rotations.end(), entry.rotationResidual.begin(), entry.rotationResidual.end());
        }
    }
    delta.positionOrder = BestOrder(positions);
    delta.rotationOrder = BestOrder(rotations);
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
        const std::int64_t positionQuantum =
            wholePosition ? 1 : Quantum(entry.flags, TransformDeltaEntry::MOVING_POSITION_QUANTUM);
        for (int axis = 0; axis < 3; ++axis) {
            const std::int64_t steps =
                entry.position[axis] * positionQuantum + (wholePosition ? 0 : prediction.position[axis]);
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
            const std::int64_t rotationQuantum =
                Quantum(entry.flags, TransformDeltaEntry::MOVING_ROTATION_QUANTUM);
            std::array<std::int32_t, 3> components{};
            for (int i = 0; i < 3; ++i) {
                const std::int64_t value =
                    prediction.components[i] + entry.rotationResidual[i] * rotationQuantum;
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
