/*
 * Converts JSON numbers from authored data to float or int. Each converter first narrows the
 * caller's bounds to what its result type can hold, then checks the value before casting it.
 * Refusals go through one helper that throws an error quoting the field, the accepted range and
 * the offending value.
 */
#include "platform/core/AuthoredNumber.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace sixdice {

namespace {
[[noreturn]] void OutOfRange(const nlohmann::json& value, std::string_view what, const std::string& range) {
    throw AuthoredNumberError("\"" + std::string(what) + "\" must be " + range + ", not " + value.dump());
}

std::string Range(const char* kind, double min, double max) {
    // Dumping through json keeps the bounds short in the message: 0.5 prints as 0.5, where
    // std::to_string would print 0.500000.
    return std::string(kind) + " from " + nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump();
}
}  // namespace

float AuthoredFloat(const nlohmann::json& value, std::string_view what, double min, double max) {
    const double limit = std::numeric_limits<float>::max();
    const double low = std::max(min, -limit);
    const double high = std::min(max, limit);
    if (!value.is_number()) {
        OutOfRange(value, what, Range("a number", low, high));
    }
    const double number = value.get<double>();
    // Written as a negated test so that NaN, which fails each comparison, is refused too.
    if (!(number >= low && number <= high)) {
        OutOfRange(value, what, Range("a number", low, high));
    }
    return static_cast<float>(number);
}

int AuthoredInt(const nlohmann::json& value, std::string_view what, std::int64_t min, std::int64_t max) {
    const std::int64_t low = std::max<std::int64_t>(min, std::numeric_limits<int>::min());
    const std::int64_t high = std::min<std::int64_t>(max, std::numeric_limits<int>::max());
    const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    // The library's is_number_integer is also true for unsigned values, so this branch must come
    // first. Reading a value above the int64 maximum as signed would turn it negative.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
            OutOfRange(value, what, range);
        }
        const auto number = static_cast<std::int64_t>(value.get<std::uint64_t>());
        if (number < low) {
            OutOfRange(value, what, range);
        }
        return static_cast<int>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < low || number > high) {
            OutOfRange(value, what, range);
        }
        return static_cast<int>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The range test comes before the cast, which is undefined for a double that int cannot
        // hold. A value of 3.0 passes as 3, while 3.5 differs from its truncated self and is
        // refused.
        if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high)) ||
            std::trunc(number) != number) {
            OutOfRange(value, what, range);
        }
        return static_cast<int>(number);
    }
    // Strings, null and other non-numbers end up here; the helper never returns, so no return
    // statement is needed.
    OutOfRange(value, what, range);
}

}  // namespace sixdice
