#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sixdice {

using AnalyticsValue = std::variant<bool, int, double, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue, std::less<>>;

enum class AnalyticsEventKind { LevelStart, LevelComplete, LevelQuit, Custom };

// "levelStart", "levelComplete", "levelQuit", "custom": the names the event log uses.
std::string_view AnalyticsEventKindName(AnalyticsEventKind kind);

struct AnalyticsEvent {
    AnalyticsEventKind kind = AnalyticsEventKind::Custom;
    std::string name;  // the level name, or the custom event's name
    AnalyticsParameters parameters;
};

// Where events go. A sink never throws and never stops the game; it logs what it cannot deliver.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

class NullAnalyticsSink final : public AnalyticsSink {
public:
    void Send(const AnalyticsEvent&) override {}
};

// Keeps every event it is given, for tests.
class RecordingAnalyticsSink final : public AnalyticsSink {
public:
    void Send(const AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<AnalyticsEvent> events;
};

// Appends one JSON object per line: {"event":..,"name":..,"time":..,"parameters":{..}}. Each line goes
// out in one append, so a crash can at worst cut the last line short, never mix two events.
class FileAnalyticsSink final : public AnalyticsSink {
public:
    static constexpr std::string_view FILE_NAME = "analytics.jsonl";

    explicit FileAnalyticsSink(std::filesystem::path file) : file_(std::move(file)) {}
    void Send(const AnalyticsEvent& event) override;

    // The line written for `event`, without the time and the line break; public for tests.
    static std::string EventJson(const AnalyticsEvent& event, std::string_view time);

private:
    std::filesystem::path file_;
};

// The analytics-events service the game reports to.
class AnalyticsService {
public:
    explicit AnalyticsService(AnalyticsSink& sink) : sink_(&sink) {}

    // The service the game uses, writing to the data folder; tests may put their own in its place.
    static AnalyticsService& Default();
    static void SetDefault(AnalyticsService* service);

    void LevelStart(std::string_view levelName, AnalyticsParameters parameters = {});
    void LevelComplete(std::string_view levelName, AnalyticsParameters parameters = {});
    void LevelQuit(std::string_view levelName, AnalyticsParameters parameters = {});
    void CustomEvent(std::string_view eventName, AnalyticsParameters parameters = {});

private:
    void Send(AnalyticsEventKind kind, std::string_view name, AnalyticsParameters parameters);

    AnalyticsSink* sink_;
};

}  // namespace sixdice
