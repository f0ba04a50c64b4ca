/*
 * Builds each log event as one ordered JSON object and hands it, as a finished line, to a sink,
 * which is standard output by default. One process-wide log is made on first use and replaced when
 * the service is named. A separate throttle lets callers thin out repeated events; Write does not
 * consult it.
 */
#include "ops/EventLog.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

namespace sixdice::services {

namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

// One write per line where the pipe allows it, so that a reader never sees half a line.
void WriteStandardOutput(std::string_view line) {
    // A write may take only part of the line, so the rest is sent in further rounds. An
    // interrupted write is tried again; any other failure drops what is left, as a log call
    // reports no errors.
    while (!line.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Returns the pointer by reference so that NameServiceLog can replace the log itself.
std::unique_ptr<EventLog>& ProcessLog() {
    static std::unique_ptr<EventLog> log = std::make_unique<EventLog>("sixdice");
    return log;
}

}  // namespace

EventLog::EventLog(std::string service, Sink sink) : service_(std::move(service)), sink_(std::move(sink)) {
    if (!sink_) {
        sink_ = WriteStandardOutput;
    }
}

void EventLog::Write(LogLevel level, std::string_view event, const LogFields& fields) {
    LogFields line;
    line["time"] = FormatUtcMillis(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    line["level"] = LevelName(level);
    line["service"] = service_;
    line["event"] = event;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            // A field named like one of the four standard keys replaces that key's value in place.
            line[key] = value;
        }
    }
    // Bad UTF-8 from a peer is replaced rather than throwing out of a log call.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(mutex_);
    sink_(text);
}

EventLog& ServiceLog() {
    return *ProcessLog();
}

// The old log is destroyed here, so a reference taken from ServiceLog() earlier must not be used
// afterwards.
void NameServiceLog(std::string service) {
    ProcessLog() = std::make_unique<EventLog>(std::move(service));
}

std::optional<std::int64_t> LogThrottle::Pass(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // With an interval of 1000, calls at 5000, 5300, 5900 and 6000 give 0, nothing, nothing and 2.
    // passedOnce_ lets the first call through even when nowMs is smaller than the interval.
    if (passedOnce_ && nowMs - lastMs_ < intervalMs_) {
        ++held_;
        return std::nullopt;
    }
    passedOnce_ = true;
    lastMs_ = nowMs;
    const std::int64_t held = held_;
    held_ = 0;
    return held;
}

std::string FormatUtcMillis(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(ms % 1000));
    return text.data();
}

}  // namespace sixdice::services
