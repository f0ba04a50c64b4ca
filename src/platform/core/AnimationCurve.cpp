/*
 * Builds keyframe curves, either from a few ready shapes or from JSON, and evaluates them at a
 * time. The constructor sorts the keys, and Evaluate depends on that order for its end checks and
 * its binary search. JSON input goes through AuthoredFloat, whose exceptions become a false
 * result.
 */
#include "platform/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/AuthoredNumber.h"

namespace sixdice {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A stable sort keeps keys that share a time in the order given, which makes an inner pair a
    // jump: the first ends the segment before it and the last starts the one after.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // The slope is the value change per unit of time, so (0, 0) to (2, 10) gives 5 on the tangents
    // that face each other. Equal times get 0 instead of a division by zero.
    const float slope = (t1 != t0) ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    if (time <= keys_.front().time) {
        return keys_.front().value;
    }
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    // With time strictly between the first and last key, the search finds the first key after it,
    // so there is always a key before it to pair with.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (dt <= 0.0f) {
        return b.value;
    }
    // An infinite tangent is a step: hold the left value until the next key.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) {
        return a.value;
    }
    // The tangents are per unit of time while t runs 0 to 1 over the segment, so they are
    // multiplied by dt. With flat tangents from (0, 0) to (2, 10), time 0.5 gives t = 0.25, h01 =
    // 0.15625 and a result of 1.5625.
    const float t = (time - a.time) / dt;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool AnimationCurve::FromJson(const nlohmann::json& json, AnimationCurve& out) {
    if (!json.is_array() || json.empty()) {
        return false;
    }
    std::vector<Keyframe> keys;
    for (const auto& k : json) {
        if (!k.is_object() || !k.contains("time") || !k.contains("value") || !k["time"].is_number() ||
            !k["value"].is_number()) {
            return false;
        }
        Keyframe key;
        try {
            constexpr double LIMIT = std::numeric_limits<float>::max();
            key.time = AuthoredFloat(k["time"], "time", -LIMIT, LIMIT);
            key.value = AuthoredFloat(k["value"], "value", -LIMIT, LIMIT);
            // A tangent left out is flat. The limits keep tangents finite, so a step segment can
            // only come from keys built in code.
            key.inTangent =
                k.contains("inTangent") ? AuthoredFloat(k["inTangent"], "inTangent", -LIMIT, LIMIT) : 0.0f;
            key.outTangent =
                k.contains("outTangent") ? AuthoredFloat(k["outTangent"], "outTangent", -LIMIT, LIMIT) : 0.0f;
        } catch (const AuthoredNumberError&) {
            return false;
        }
        keys.push_back(key);
    }
    // The result is assigned only once the whole list has passed, so a failed load leaves the
    // caller's curve as it was.
    out = AnimationCurve(std::move(keys));
    return true;
}

}  // namespace sixdice
