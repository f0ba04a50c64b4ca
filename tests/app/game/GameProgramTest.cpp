#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game/FrameStatistics.h"
#include "app/game/GameArguments.h"

namespace sixdice::game {
namespace {

TEST(GameArguments, ReadsTheGamesOptions) {
    std::string error;
    const auto parsed =
        GameArguments::Parse({"--size", "720x1280", "--data-dir", "/tmp/x", "--headless", "--frame-stats",
                              "--autoplay", "--seconds", "8", "--screenshot", "shot.png", "--seed", "5"},
                             error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->width, 720);
    EXPECT_EQ(parsed->height, 1280);
    EXPECT_EQ(parsed->dataDir, "/tmp/x");
    EXPECT_TRUE(parsed->headless && parsed->frameStats && parsed->autoplay);
    EXPECT_DOUBLE_EQ(parsed->seconds, 8.0);
    EXPECT_EQ(parsed->screenshot, "shot.png");
    EXPECT_EQ(parsed->seed, 5u);

    const auto defaults = GameArguments::Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->width, 540);
    EXPECT_EQ(defaults->height, 960);
    EXPECT_FALSE(defaults->headless);
}

TEST(GameArguments, RefusesWhatIsNotTheGamesCommandLine) {
    const std::vector<std::vector<std::string>> bad{
        {"--size", "540"},   {"--size", "0x960"}, {"--size", "540x99999"}, {"--size", "ax960"},
        {"--seconds", "-1"}, {"--seconds"},       {"--frames", "3"},       {"--seed", "x"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(GameArguments::Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(FrameStatistics, ReportsMediansAndNinetyNinthPercentiles) {
    FrameStatistics stats;
    for (int i = 1; i <= 100; ++i) {
        stats.Add(i, i * 0.5, i * 0.25);
    }
    const auto json = nlohmann::json::parse(stats.ToJson());
    EXPECT_EQ(json["frames"], 100);
    EXPECT_DOUBLE_EQ(json["frameMs"]["p50"].get<double>(), 50.0);
    EXPECT_DOUBLE_EQ(json["frameMs"]["p99"].get<double>(), 99.0);
    EXPECT_DOUBLE_EQ(json["updateMs"]["p50"].get<double>(), 25.0);
    EXPECT_DOUBLE_EQ(json["renderMs"]["p99"].get<double>(), 24.75);
    EXPECT_EQ(stats.ToJson().rfind("{\"frames\":100,\"frameMs\":{\"p50\":", 0), 0u);
    EXPECT_EQ(FrameStatistics().ToJson(),
              "{\"frames\":0,\"frameMs\":{\"p50\":0.0,\"p99\":0.0},\"updateMs\":{\"p50\":0.0,\"p99\":0.0},"
              "\"renderMs\":{\"p50\":0.0,\"p99\":0.0}}");
}

}  // namespace
}  // namespace sixdice::game
