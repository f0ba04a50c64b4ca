#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sixdice::services {

// The fields of an application/x-www-form-urlencoded body; nothing when the body is not one
// (a bad percent escape, a field named twice).
std::optional<std::unordered_map<std::string, std::string>> ParseFormBody(std::string_view body);

}  // namespace sixdice::services
