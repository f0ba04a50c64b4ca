/*
 * Turns analytics events into lines of JSON appended to a log file. The public report calls each
 * pick a kind and go through one private Send, which builds the event and hands it to the sink.
 * The file sink stamps the event with the time, serialises it, then opens, appends to and closes
 * the file for that one event. Failures end in the log and are not returned to the caller. The
 * service shared by the process sits in one slot, filled on first use unless one was installed
 * before.
 */
#include "platform/services/AnalyticsService.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

// Returned by reference so that Default and SetDefault work on the same pointer; null means that
// no service is installed.
AnalyticsService*& DefaultSlot() {
    static AnalyticsService* service = nullptr;
    return service;
}

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds, so both parts describe one instant: 12345 ms since
    // the epoch gives second 12 and 345 here.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char withMillis[48];
    std::snprintf(withMillis, sizeof withMillis, "%.*s.%03dZ", static_cast<int>(length), text,
                  static_cast<int>(millis));
    return withMillis;
}

// write may take only part of the text, so the loop goes on behind the bytes already written: if
// 60 of 100 went out, the next call gets the last 40. A call interrupted by a signal (EINTR) is
// repeated; any other error gives up.
bool AppendAll(int fd, std::string_view text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string_view AnalyticsEventKindName(AnalyticsEventKind kind) {
    switch (kind) {
        case AnalyticsEventKind::LevelStart:
            return "levelStart";
        case AnalyticsEventKind::LevelComplete:
            return "levelComplete";
        case AnalyticsEventKind::LevelQuit:
            return "levelQuit";
        case AnalyticsEventKind::Custom:
            return "custom";
    }
    return "custom";
}

std::string FileAnalyticsSink::EventJson(const AnalyticsEvent& event, std::string_view time) {
    // Starting from an object rather than a null value makes an event without parameters write {}.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.parameters) {
        // visit passes the value on in its stored type, so a number or bool stays one in the JSON
        // instead of becoming text.
        std::visit([&, k = key](const auto& v) { parameters[k] = v; }, value);
    }
    nlohmann::ordered_json line;
    line["event"] = AnalyticsEventKindName(event.kind);
    line["name"] = event.name;
    if (!time.empty()) {
        line["time"] = time;
    }
    line["parameters"] = std::move(parameters);
    // Names and values can come from a damaged file; bad UTF-8 must not stop the report.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FileAnalyticsSink::Send(const AnalyticsEvent& event) {
    // `ec` only keeps create_directories from throwing; if the folder is still missing, the open
    // below fails and logs why.
    std::error_code ec;
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    const std::string line = EventJson(event, UtcNow()) + "\n";
    // A symlink planted in the log's place could point anywhere outside the data folder.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string reason = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        Log::Error("Analytics event \"" + event.name + "\" was not recorded: cannot open " + file_.string() +
                   ": " + reason);
        return;
    }
    const bool appended = AppendAll(fd, line);
    // Closed even when the append failed, or the descriptor would leak; close can itself report a
    // write error.
    const bool closed = ::close(fd) == 0;
    if (!appended || !closed) {
        Log::Error("Analytics event \"" + event.name + "\" was not recorded: cannot write " + file_.string());
    }
}

AnalyticsService& AnalyticsService::Default() {
    if (DefaultSlot() == nullptr) {
        static std::unique_ptr<FileAnalyticsSink> sink;
        static std::unique_ptr<AnalyticsService> owned;
        // Also reached after SetDefault(nullptr): the new pair then replaces the old one, so
        // references from earlier Default calls must not be kept across that.
        sink = std::make_unique<FileAnalyticsSink>(DataFolder::File(FileAnalyticsSink::FILE_NAME));
        owned = std::make_unique<AnalyticsService>(*sink);
        DefaultSlot() = owned.get();
    }
    return *DefaultSlot();
}

// The service is not owned: it has to outlive its time in the slot.
void AnalyticsService::SetDefault(AnalyticsService* service) {
    DefaultSlot() = service;
}

void AnalyticsService::LevelStart(std::string_view levelName, AnalyticsParameters parameters) {
    Send(AnalyticsEventKind::LevelStart, levelName, std::move(parameters));
}

void AnalyticsService::LevelComplete(std::string_view levelName, AnalyticsParameters parameters) {
    Send(AnalyticsEventKind::LevelComplete, levelName, std::move(parameters));
}

void AnalyticsService::LevelQuit(std::string_view levelName, AnalyticsParameters parameters) {
    Send(AnalyticsEventKind::LevelQuit, levelName, std::move(parameters));
}

void AnalyticsService::CustomEvent(std::string_view eventName, AnalyticsParameters parameters) {
    Send(AnalyticsEventKind::Custom, eventName, std::move(parameters));
}

void AnalyticsService::Send(AnalyticsEventKind kind, std::string_view name, AnalyticsParameters parameters) {
    sink_->Send(AnalyticsEvent{kind, std::string(name), std::move(parameters)});
}

}  // namespace sixdice
