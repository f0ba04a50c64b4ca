/*
 * Filters log messages by level and hands the rest to one replaceable sink, which is stderr until
 * another is set. The sink, its mutex and the minimum level are function-local statics, so they
 * are ready even when another static initialiser logs first. Errors may also pass through a time
 * window that folds repeats into a count. A capture object swaps the sink and the level for its
 * lifetime, so nested captures must end in the reverse order of their creation.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace sixdice {

namespace {

Log::Sink& CurrentSink() {
    static Log::Sink sink = &Log::WriteToStderr;
    return sink;
}

// Platform workers (clip making) log too; records never interleave.
std::recursive_mutex& SinkMutex() {
    // Recursive, because the sink runs with the lock held and may itself log or change the sink.
    static std::recursive_mutex mutex;
    return mutex;
}

LogLevel& CurrentMinimum() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (level < CurrentMinimum()) {
        return;
    }
    const std::lock_guard lock(SinkMutex());
    // An empty sink is allowed and silences the log.
    if (CurrentSink()) {
        CurrentSink()(LogRecord{level, std::string(message)});
    }
}

void Log::RepeatedError(std::string_view message) {
    struct Seen {
        std::chrono::steady_clock::time_point written;
        int heldBack = 0;
    };
    static std::map<std::string, Seen, std::less<>> seen;
    const auto now = std::chrono::steady_clock::now();
    std::string text;
    {
        const std::lock_guard lock(SinkMutex());
        const auto found = seen.find(message);
        // The window runs from the last written copy, not the last repeat, so a constant error
        // still shows up. Written at 0 s and repeated at 1 s and 2 s, a text is next written at 6
        // s with "(2 more like it not shown)".
        if (found != seen.end() &&
            std::chrono::duration<double>(now - found->second.written).count() < REPEAT_SECONDS) {
            ++found->second.heldBack;
            return;
        }
        Seen& entry = seen[std::string(message)];
        text = std::string(message);
        if (entry.heldBack > 0) {
            text += " (" + std::to_string(entry.heldBack) + " more like it not shown)";
        }
        entry = Seen{now, 0};
    }
    Error(text);
}

Log::Sink Log::SetSink(Sink sink) {
    const std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
    CurrentMinimum() = level;
}

LogLevel Log::MinimumLevel() {
    return CurrentMinimum();
}

void Log::WriteToStderr(const LogRecord& record) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(record.level), record.message.c_str());
}

LogCapture::LogCapture() : previousLevel_(Log::MinimumLevel()) {
    // The sink goes in before the level drops, so the debug messages this lets through do not
    // reach the old sink.
    previous_ = Log::SetSink([this](const LogRecord& record) { records_.push_back(record); });
    Log::SetMinimumLevel(LogLevel::Debug);
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
    Log::SetMinimumLevel(previousLevel_);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.message.find(text) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [&](const LogRecord& r) { return r.level == level; }));
}

}  // namespace sixdice
