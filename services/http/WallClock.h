#pragma once

#include <cstdint>
#include <string>

namespace sixdice::services {

// Milliseconds since the Unix epoch, UTC.
std::int64_t WallClockMs();

// "2026-12-25T00:11:42Z"
std::string FormatUtc(std::int64_t ms);

// "Sunday" ... "Saturday" of that UTC day.
std::string UtcDayName(std::int64_t ms);

}  // namespace sixdice::services
