/*
 * Checks that FormatIndexed fills numbered placeholders by index, in whatever order and number
 * they occur.
 */
#include "platform/core/Format.h"

#include <gtest/gtest.h>

namespace sixdice {
namespace {

TEST(FormatTest, FillsIndexedPlaceholders) {
    EXPECT_EQ(FormatIndexed("Network Error: [{0}] \"{1}\"; {2}", 404, "check-in", "timeout"),
              "Network Error: [404] \"check-in\"; timeout");
    EXPECT_EQ(FormatIndexed("{1}-{0}-{1}", "a", "b"), "b-a-b");
}

TEST(FormatTest, LeavesUnmatchedBracesAlone) {
    // With one argument, {3} has no match and stays as written.
    EXPECT_EQ(FormatIndexed("{0} {3} {x} {", 1), "1 {3} {x} {");
    EXPECT_EQ(FormatIndexed("plain"), "plain");
}

}  // namespace
}  // namespace sixdice
