/*
 * Checks curves that run through keys of time and value, with tangents that set the slope at each
 * key. Outside its keys a curve holds the nearest end value, and without keys it is zero.
 */
#include "platform/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace sixdice {
namespace {

TEST(AnimationCurveTest, ClampedOutsideTheKeys) {
    const AnimationCurve curve = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(10.0f), 6.0f);
    // Halfway between times 1 and 3, so halfway between 2 and 6.
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 4.0f);
}

TEST(AnimationCurveTest, EaseInOutIsSmoothAndSymmetric) {
    const AnimationCurve curve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125.
    EXPECT_NEAR(curve.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep
    EXPECT_NEAR(curve.Evaluate(0.25f) + curve.Evaluate(0.75f), 1.0f, 1e-6f);
}

TEST(AnimationCurveTest, TangentsShapeTheSegment) {
    // A hill: rises from 0 with slope 4, falls back to 0 at t = 1.
    const AnimationCurve hill({{0.0f, 0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, -4.0f, 0.0f}});
    // Both keys have value 0, so the height comes from the tangents alone: 0.125 * 4 from each
    // side gives 1.
    EXPECT_NEAR(hill.Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hill.Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurveTest, ReadsAuthoredKeysAndRejectsBadOnes) {
    AnimationCurve curve;
    ASSERT_TRUE(AnimationCurve::FromJson(
        nlohmann::json::parse(R"([{"time":1,"value":3},{"time":0,"value":1}])"), curve));
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 1.0f);  // keys are sorted by time
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 3.0f);
    // An empty list, an object in place of a list, a time that is text, and a key with no time.
    for (const char* bad : {R"([])", R"({"time":0})", R"([{"time":"a","value":1}])", R"([{"value":1}])"}) {
        EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(bad), curve)) << bad;
    }
}

TEST(AnimationCurveTest, EmptyCurveIsZero) {
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
}

}  // namespace
}  // namespace sixdice
