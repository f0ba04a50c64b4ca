/*
 * Checks that a seed fixes the sequence, that draws stay in range, and that scripted values are
 * handed out before the engine is used.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

namespace sixdice {
namespace {

TEST(RandomTest, SameSeedSameSequence) {
    Random a(42);
    Random b(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.Value(), b.Value());
        ASSERT_EQ(a.Range(1, 101), b.Range(1, 101));
    }
}

TEST(RandomTest, RangesStayInBounds) {
    Random random(3);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        // The integer range leaves out its upper bound, so 6 is the highest roll; the float range
        // may include it.
        const int n = random.Range(1, 7);
        ASSERT_GE(n, 1);
        ASSERT_LT(n, 7);
        sawLow |= n == 1;
        sawHigh |= n == 6;
        const float f = random.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound.
    EXPECT_EQ(random.Range(5, 5), 5);
}

TEST(RandomTest, ScriptedDrawsComeFirstWhateverTheirKind) {
    Random random(1);
    // Scripted values come back as they are, not scaled: 0.25 stays 0.25 in the range -1 to 1.
    random.Script({0.49, 50, 0.25});
    EXPECT_FLOAT_EQ(random.Value(), 0.49f);
    EXPECT_EQ(random.Range(1, 101), 50);
    EXPECT_FLOAT_EQ(random.Range(-1.0f, 1.0f), 0.25f);
    EXPECT_EQ(random.ScriptedLeft(), 0u);
    Random fresh(1);
    EXPECT_EQ(random.Value(), fresh.Value());  // the script did not consume the engine
}

}  // namespace
}  // namespace sixdice
