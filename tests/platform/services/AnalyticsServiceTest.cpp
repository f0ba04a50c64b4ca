/*
 * Checks the way of an analytics event from AnalyticsService to a sink. RecordingAnalyticsSink
 * keeps events in memory for comparison, while FileAnalyticsSink appends each as one line of JSON.
 * The file tests cover typed values, key order, broken UTF-8 and paths that cannot be written,
 * where the failure is logged and the caller carries on. The last test swaps the service that
 * Default() hands out.
 */
#include "platform/services/AnalyticsService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/FileFixtures.h"

#include "platform/core/Log.h"

namespace sixdice {
namespace {

using testing::TempFolder;

// Returns the lines without their newlines; a file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(AnalyticsServiceTest, EachKindOfEventReachesTheSinkWithItsParameters) {
    RecordingAnalyticsSink sink;
    AnalyticsService analytics(sink);
    analytics.LevelStart("Quick", {{"winningScore", 2000}, {"pointsToStart", 0}});
    analytics.LevelComplete("Custom", {{"won", true}});
    analytics.LevelQuit("Multiplayer", {{"withinGracePeriod", false}, {"duration", 12.5}});
    analytics.CustomEvent("playerDataRepaired", {{"playSetMissmatch", std::string("x, ")}});
    ASSERT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(sink.events[0].kind, AnalyticsEventKind::LevelStart);
    EXPECT_EQ(sink.events[0].name, "Quick");
    // std::get throws when the variant holds another type, so this checks the stored type as well
    // as the value.
    EXPECT_EQ(std::get<int>(sink.events[0].parameters.at("winningScore")), 2000);
    EXPECT_EQ(sink.events[1].kind, AnalyticsEventKind::LevelComplete);
    EXPECT_TRUE(std::get<bool>(sink.events[1].parameters.at("won")));
    EXPECT_EQ(sink.events[2].kind, AnalyticsEventKind::LevelQuit);
    EXPECT_DOUBLE_EQ(std::get<double>(sink.events[2].parameters.at("duration")), 12.5);
    EXPECT_EQ(sink.events[3].kind, AnalyticsEventKind::Custom);
    EXPECT_EQ(std::get<std::string>(sink.events[3].parameters.at("playSetMissmatch")), "x, ");
}

TEST(AnalyticsServiceTest, TheFileSinkAppendsOneTypedJsonObjectPerLine) {
    TempFolder dir;
    // The "nested" folder does not exist yet, so the sink has to create it.
    const auto file = dir.Path() / "nested" / "analytics.jsonl";
    {
        FileAnalyticsSink sink(file);
        AnalyticsService analytics(sink);
        analytics.LevelStart("Quick", {{"winningScore", 2000}});
        // The newline inside the value must be written as an escape; a raw one would split this
        // event over two lines and break the count of three.
        analytics.CustomEvent("playerDataRepaired", {{"key", std::string("a\nb")}});
    }
    // A second sink on the same file has to add to it: the two earlier lines stay and its event
    // becomes the third.
    FileAnalyticsSink again(file);
    AnalyticsService(again).LevelQuit("Custom", {{"withinGracePeriod", true}, {"ratio", 0.25}});

    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["event"], "levelStart");
    EXPECT_EQ(first["name"], "Quick");
    EXPECT_TRUE(first["parameters"]["winningScore"].is_number_integer());
    EXPECT_EQ(first["parameters"]["winningScore"], 2000);
    EXPECT_TRUE(first["time"].is_string());
    EXPECT_EQ(nlohmann::json::parse(lines[1])["parameters"]["key"], "a\nb");
    const auto third = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(third["event"], "levelQuit");
    EXPECT_TRUE(third["parameters"]["withinGracePeriod"].is_boolean());
    EXPECT_DOUBLE_EQ(third["parameters"]["ratio"].get<double>(), 0.25);
}

TEST(AnalyticsServiceTest, LinesKeepAFixedKeyOrder) {
    // The parameters are given as b, a and must come out as a, b, while the outer keys keep the
    // order event, name, time, parameters, which is not alphabetical.
    const AnalyticsEvent event{
        AnalyticsEventKind::LevelComplete, "Quick", {{"b", 1}, {"a", std::string("x")}}};
    EXPECT_EQ(FileAnalyticsSink::EventJson(event, "2026-01-01T00:00:00.000Z"),
              R"({"event":"levelComplete","name":"Quick","time":"2026-01-01T00:00:00.000Z",)"
              R"("parameters":{"a":"x","b":1}})");
}

TEST(AnalyticsServiceTest, BrokenTextIsReplacedRatherThanLost) {
    // Byte FF never occurs in UTF-8, and C3 opens a two-byte sequence that is cut short here. By
    // default nlohmann's dump throws on either, which would lose the whole event.
    const AnalyticsEvent event{AnalyticsEventKind::Custom, "bad\xff", {{"id", std::string("\xc3")}}};
    const auto json = nlohmann::json::parse(FileAnalyticsSink::EventJson(event, ""));
    // EF BF BD is U+FFFD, the replacement character, in UTF-8.
    EXPECT_EQ(json["name"], "bad\xEF\xBF\xBD");
}

TEST(AnalyticsServiceTest, AnUnwritableLogIsReportedAndTheGameGoesOn) {
    TempFolder dir;
    // An ordinary file stands where the log's folder should be, so the log cannot be opened
    // whatever rights the test runs with.
    const auto blocker = dir.Path() / "file";
    std::ofstream(blocker) << "x";
    FileAnalyticsSink sink(blocker / "analytics.jsonl");
    LogCapture log;
    AnalyticsService(sink).CustomEvent("playerDataRepaired");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Analytics event \"playerDataRepaired\" was not recorded"));
}

// A symlink planted as the log points outside the data folder: the event is not recorded through it.
TEST(AnalyticsServiceTest, ALogPlantedAsASymlinkIsNeverFollowed) {
    TempFolder dir;
    const auto victim = dir.Path() / "victim";
    std::ofstream(victim) << "keep me";
    const auto file = dir.Path() / "analytics.jsonl";
    std::filesystem::create_symlink(victim, file);
    FileAnalyticsSink sink(file);
    LogCapture log;
    AnalyticsService(sink).CustomEvent("playerDataRepaired");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "analytics.jsonl: it is a symbolic link"));
    // The link's target still holds just its one line, so nothing was appended through the link.
    EXPECT_EQ(Lines(victim), std::vector<std::string>{"keep me"});
}

TEST(AnalyticsServiceTest, TheDefaultServiceCanBeReplaced) {
    RecordingAnalyticsSink sink;
    AnalyticsService mine(sink);
    AnalyticsService::SetDefault(&mine);
    AnalyticsService::Default().CustomEvent("x");
    // Cleared before the local service goes out of scope, or the default would be left pointing at
    // a dead object.
    AnalyticsService::SetDefault(nullptr);
    EXPECT_EQ(sink.events.size(), 1u);
}

}  // namespace
}  // namespace sixdice
