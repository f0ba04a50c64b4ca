#pragma once

#include <cstdint>

namespace sixdice::services {

// Keeps a flood of like events to one log line per interval that says how many there were: a peer that
// sends junk must not be able to fill the log (or the disk) one line per datagram.
class LogThrottle {
public:
    explicit LogThrottle(std::int64_t intervalMs) : intervalMs_(intervalMs) {}

    // Counts `count` events; when a line is due, the events it reports (these included), else 0.
    std::uint64_t Count(std::int64_t nowMs, std::uint64_t count = 1);
    // Events held back whose line is now due (for a quiet moment after a flood), else 0.
    std::uint64_t Due(std::int64_t nowMs);

private:
    const std::int64_t intervalMs_;
    std::uint64_t pending_ = 0;
    std::int64_t lastLineMs_ = 0;
    bool wrote_ = false;
};

}  // namespace sixdice::services
