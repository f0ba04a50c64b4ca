#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sixdice {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A curve of keyframes with tangents, evaluated as cubic Hermite segments the way game tools author
// them; flat (clamped) before the first key and after the last.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    // [{"time":0,"value":0,"inTangent":0,"outTangent":0}, ...]; returns false on a malformed list.
    static bool FromJson(const nlohmann::json& json, AnimationCurve& out);

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace sixdice
