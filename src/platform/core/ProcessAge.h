#pragma once

#include <optional>
#include <string_view>

namespace sixdice {

// Seconds since the kernel started this process, loading of its libraries included; nothing where the
// system does not say (then callers count from main).
std::optional<double> SecondsSinceProcessStart();

// The start time in a /proc/<pid>/stat line, in clock ticks since boot; nothing for a malformed line.
std::optional<long long> StartTicksFromStatLine(std::string_view line);

}  // namespace sixdice
