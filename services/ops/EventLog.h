#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sixdice::services {

enum class LogLevel { Info, Warning, Error };

// An event's own fields, in the order given. Never a secret, a token or a request body.
using LogFields = nlohmann::ordered_json;

// One JSON object per line: {"time":..., "level":..., "service":..., "event":..., fields...}. Lines from
// many threads never interleave.
class EventLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Lines go to standard output unless a sink is given (tests).
    explicit EventLog(std::string service, Sink sink = {});

    void Write(LogLevel level, std::string_view event, const LogFields& fields = LogFields::object());
    void Info(std::string_view event, const LogFields& fields = LogFields::object()) {
        Write(LogLevel::Info, event, fields);
    }
    void Warning(std::string_view event, const LogFields& fields = LogFields::object()) {
        Write(LogLevel::Warning, event, fields);
    }
    void Error(std::string_view event, const LogFields& fields = LogFields::object()) {
        Write(LogLevel::Error, event, fields);
    }

private:
    const std::string service_;
    Sink sink_;
    std::mutex mutex_;
};

// The process's log; the services name themselves in main() before anything is logged.
EventLog& ServiceLog();
void NameServiceLog(std::string service);

// Lets one of a run of like events through per interval, so a failing dependency costs one line a second;
// the line that passes says how many were held back since the last one.
class LogThrottle {
public:
    explicit LogThrottle(std::chrono::milliseconds interval = std::chrono::seconds(1))
        : intervalMs_(interval.count()) {}

    void SetInterval(std::chrono::milliseconds interval) { intervalMs_ = interval.count(); }
    // Nothing while held back; otherwise how many were held back before this one.
    std::optional<std::int64_t> Pass(std::int64_t nowMs);

private:
    std::int64_t intervalMs_;
    std::mutex mutex_;
    std::int64_t lastMs_ = 0;
    bool passedOnce_ = false;
    std::int64_t held_ = 0;
};

// "2026-12-25T00:11:42.123Z"
std::string FormatUtcMillis(std::int64_t ms);

}  // namespace sixdice::services
