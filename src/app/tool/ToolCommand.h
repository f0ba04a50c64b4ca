#pragma once

#include <span>
#include <string_view>

namespace sixdice::tool {

// Exit codes of every subcommand.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_USAGE = 2;

// A subcommand gets the words after its name; it prints one JSON object on stdout, or a usage line on
// stderr and returns EXIT_USAGE.
using CommandArgs = std::span<const std::string_view>;

}  // namespace sixdice::tool
