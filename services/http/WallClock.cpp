/*
 * Reads the system clock and renders millisecond timestamps as UTC text. Both formatters break the
 * time down through UtcParts, so they agree on the day for the same value.
 */
#include "http/WallClock.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace sixdice::services {

namespace {

std::tm UtcParts(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    // gmtime_r fills the caller's struct, whereas gmtime shares one buffer between threads.
    gmtime_r(&seconds, &parts);
    return parts;
}

}  // namespace

std::int64_t WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string FormatUtc(std::int64_t ms) {
    const std::tm parts = UtcParts(ms);
    std::array<char, 64> text{};
    // tm_year counts from 1900 and tm_mon from 0: December 2026 is stored as 126 and 11.
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text.data();
}

std::string UtcDayName(std::int64_t ms) {
    // The order follows tm_wday, where Sunday is 0.
    static constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};
    return kDays[static_cast<std::size_t>(UtcParts(ms).tm_wday)];
}

}  // namespace sixdice::services
