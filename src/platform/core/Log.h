#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sixdice {

// Debug is below the default minimum: shown only when a developer lowers it.
enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2 };

struct LogRecord {
    LogLevel level;
    std::string message;
};

// The one log of the program. Messages below the minimum level are dropped before they reach the sink.
class Log {
public:
    using Sink = std::function<void(const LogRecord&)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);
    // For an error a caller may hit every frame: the same text again within REPEAT_SECONDS is
    // counted, not written; the next one written says how many were held back.
    static void RepeatedError(std::string_view message);
    static constexpr double REPEAT_SECONDS = 5.0;

    // Returns the previous sink so a scoped user can put it back.
    static Sink SetSink(Sink sink);
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();
    static void WriteToStderr(const LogRecord& record);
};

// Records every message while alive (all levels), then restores the previous sink. For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& Records() const { return records_; }
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
    Log::Sink previous_;
    LogLevel previousLevel_;
};

}  // namespace sixdice
