/*
 * Checks how the start time, in clock ticks, is taken from a Linux process stat line, and that the
 * age worked out from it does not run backwards.
 */
#include "platform/core/ProcessAge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sixdice {
namespace {

TEST(ProcessAge, ReadsTheStartTimeFromAStatLine) {
    // Fields 5 to 21.
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    struct Case {
        std::string line;
        std::optional<long long> ticks;
    };
    // Each line up to the tail holds fields 1 to 4, so the number after the tail is field 22.
    // Counting has to start after the last closing parenthesis, since the name may hold spaces and
    // parentheses. Missing, negative or partly numeric values give no result.
    const std::vector<Case> cases{
        {"4242 (sixdice) S 1" + tail + "987654 100 200", 987654},
        // A name with spaces and a closing parenthesis of its own.
        {"7 (a) b (c) R 1" + tail + "55 1", 55},
        {"7 (x) R 1" + tail + "55\n", 55},
        {"7 (x) R 1" + tail, std::nullopt},
        {"7 x R 1" + tail + "55", std::nullopt},
        {"7 (x) R 1" + tail + "-5 1", std::nullopt},
        {"7 (x) R 1" + tail + "12ab 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartTicksFromStatLine(c.line), c.ticks) << c.line;
    }
}

#if defined(__linux__)
TEST(ProcessAge, ThisProcessHasBeenRunningSinceBeforeTheTest) {
    const std::optional<double> first = SecondsSinceProcessStart();
    ASSERT_TRUE(first);
    EXPECT_GE(*first, 0.0);
    const std::optional<double> later = SecondsSinceProcessStart();
    ASSERT_TRUE(later);
    EXPECT_GE(*later, *first);
}
#endif

}  // namespace
}  // namespace sixdice
