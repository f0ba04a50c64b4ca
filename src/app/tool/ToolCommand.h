#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace sixdice::tool {

// Exit codes of every subcommand.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_USAGE = 2;
// The command ran but could not do its work (a file it had to write).
inline constexpr int EXIT_FAILED = 1;

// A subcommand binds its options to its CLI11 command and returns what runs it once they are read. It
// prints one JSON object on stdout, or the reason on stderr and returns EXIT_USAGE.
using CommandRunner = std::function<int()>;

}  // namespace sixdice::tool
