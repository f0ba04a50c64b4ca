/*
 * Strict text-to-number parsing: the text must be one decimal integer from end to end, or the
 * caller gets an empty optional.
 */
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace sixdice::tool {

// A whole decimal number and nothing else, or nothing.
inline std::optional<long long> ParseInteger(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "12x" yields 12 with ptr
    // short of end; comparing the two rejects it.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

inline std::optional<int> ParseInt(std::string_view text) {
    const std::optional<long long> value = ParseInteger(text);
    if (!value || *value < -2147483648LL || *value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

}  // namespace sixdice::tool
