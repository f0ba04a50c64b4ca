#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sixdice {

// An authored number outside what the game can take: the message names the field and its range.
class AuthoredNumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number of the authored data as a float within [min, max]; throws AuthoredNumberError otherwise
// (also for a value that is not a number, or that no float can hold).
float AuthoredFloat(const nlohmann::json& value, std::string_view what, double min, double max);
// A whole number within [min, max]; a float with no fraction counts as whole.
int AuthoredInt(const nlohmann::json& value, std::string_view what, std::int64_t min, std::int64_t max);

}  // namespace sixdice
