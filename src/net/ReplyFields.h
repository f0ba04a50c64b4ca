#pragma once

#include <climits>

#include <nlohmann/json.hpp>

namespace sixdice {

// A whole-number field of a service's JSON object within [min, max], `fallback` when the object lacks
// it. Throws (a std::exception) for anything else: a fraction, a string, or a number no int holds.
int ReplyInt(const nlohmann::json& object, const char* key, int fallback, int min = INT_MIN,
             int max = INT_MAX);

}  // namespace sixdice
