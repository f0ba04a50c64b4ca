/*
 * Works out how long ago the kernel started this process: the current time since boot less the
 * start time read from /proc/self/stat. A step that fails, or a system other than Linux, gives an
 * empty result rather than a guess.
 */
#include "platform/core/ProcessAge.h"

#include <charconv>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace sixdice {

std::optional<long long> StartTicksFromStatLine(std::string_view line) {
    // The command name in parentheses may itself hold spaces and parentheses: fields count from the last ')'.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    // After the name: state is field 3, start time field 22.
    constexpr int FIELDS_AFTER_NAME_TO_START = 19;
    size_t at = nameEnd + 1;
    // Each pass skips spaces and then one field, so 19 passes cover fields 3 to 21 and stop just
    // before field 22.
    for (int field = 0; field < FIELDS_AFTER_NAME_TO_START; ++field) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        at = line.find(' ', at);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
    }
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    long long ticks = 0;
    const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), ticks);
    // The number must end at a space, a newline or the end of the line, so 123x is refused rather
    // than read as 123.
    if (error != std::errc() || ticks < 0 ||
        (end != line.data() + line.size() && *end != ' ' && *end != '\n')) {
        return std::nullopt;
    }
    return ticks;
}

std::optional<double> SecondsSinceProcessStart() {
#if defined(__linux__)
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    const std::optional<long long> ticks = StartTicksFromStatLine(line);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    // CLOCK_BOOTTIME includes time spent suspended, as the kernel's start time does;
    // CLOCK_MONOTONIC would make the age too small after a sleep.
    if (!ticks || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return std::nullopt;
    }
    // At 100 ticks per second, 12345 ticks are 123.45 s, so a boot time of 125.95 s gives an age
    // of 2.5 s.
    const double age = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
                       static_cast<double>(*ticks) / static_cast<double>(ticksPerSecond);
    // A clock that disagrees with the kernel's count is no use.
    if (age < 0.0) {
        return std::nullopt;
    }
    return age;
#else
    return std::nullopt;
#endif
}

}  // namespace sixdice
