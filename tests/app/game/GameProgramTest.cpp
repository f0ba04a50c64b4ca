/*
 * Checks what the game program reads from its command line, the words it puts on the results
 * screen, how a typed host address is split, and the JSON report of frame times. Parsing returns
 * an empty optional when the program should go on and fills the object passed in; otherwise it
 * returns an exit code with a message. The wording and address checks are tables of cases that
 * print their own row on failure. The frame statistics are fed with hand-made samples whose
 * percentiles can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/game/FrameStatistics.h"
#include "app/game/GameArguments.h"
#include "app/game/ResultsWording.h"

namespace sixdice::game {
namespace {

TEST(GameArguments, ReadsTheGamesOptions) {
    GameArguments parsed;
    const auto exit = GameArguments::Parse(
        {"--size", "720x1280", "--data-dir", "/tmp/x", "--headless", "--frame-stats", "--autoplay",
         "--seconds", "8", "--until-throws", "2", "--screenshot", "shot.png", "--seed", "5"},
        parsed);
    // The message is streamed only when the assertion fails, which is when the optional holds a
    // value, so reading it here cannot touch an empty one.
    ASSERT_FALSE(exit) << exit->message;
    EXPECT_EQ(parsed.width, 720);
    EXPECT_EQ(parsed.height, 1280);
    EXPECT_EQ(parsed.dataDir, "/tmp/x");
    EXPECT_TRUE(parsed.headless && parsed.frameStats && parsed.autoplay);
    EXPECT_DOUBLE_EQ(parsed.seconds, 8.0);
    EXPECT_EQ(parsed.untilThrows, 2);
    EXPECT_EQ(parsed.screenshot, "shot.png");
    EXPECT_EQ(parsed.seed, 5u);
    // Netplay options stay unset unless a hosting or joining flag is given, even though the seed
    // and data folder they would share are present.
    EXPECT_FALSE(parsed.netplay);

    GameArguments defaults;
    // An empty argument list is valid: it must return no exit and leave the default window of 540
    // by 960.
    ASSERT_FALSE(GameArguments::Parse({}, defaults));
    EXPECT_EQ(defaults.width, 540);
    EXPECT_EQ(defaults.height, 960);
    EXPECT_FALSE(defaults.headless);
}

TEST(GameArguments, TheTwoDeviceFlagsMakeNetplayOptions) {
    GameArguments parsed;
    ASSERT_FALSE(GameArguments::Parse(
        {"--headless", "--autoplay", "--connect", "10.0.0.2:7800", "--seed", "9", "--data-dir", "/tmp/d"},
        parsed));
    ASSERT_TRUE(parsed.netplay);
    EXPECT_EQ(parsed.netplay->role, NetplayRole::Connect);
    EXPECT_EQ(parsed.netplay->address, "10.0.0.2");
    EXPECT_EQ(parsed.netplay->port, 7800);
    EXPECT_EQ(parsed.netplay->seed, 9u);
    EXPECT_EQ(parsed.netplay->dataFolder, "/tmp/d");

    // The same object is parsed into again on purpose: it still holds the Connect options from
    // above, and the new command line has to replace the role and the port.
    ASSERT_FALSE(GameArguments::Parse({"--headless", "--autoplay", "--host", "--port", "7001"}, parsed));
    ASSERT_TRUE(parsed.netplay);
    EXPECT_EQ(parsed.netplay->role, NetplayRole::Host);
    EXPECT_EQ(parsed.netplay->port, 7001);
}

TEST(GameArguments, StartGoesStraightIntoAGame) {
    const std::pair<const char*, StartMode> cases[] = {{"quick", StartMode::Quick},
                                                       {"splitscreen", StartMode::SplitScreen}};
    for (const auto& [word, mode] : cases) {
        GameArguments parsed;
        ASSERT_FALSE(GameArguments::Parse({"--start", word}, parsed)) << word;
        EXPECT_EQ(parsed.start, mode) << word;
    }
    GameArguments defaults;
    ASSERT_FALSE(GameArguments::Parse({"--report-dice"}, defaults));
    // With no --start word the game opens at the menu; an unrelated flag on the line does not
    // change that.
    EXPECT_EQ(defaults.start, StartMode::Menu);
    EXPECT_TRUE(defaults.reportDice);
}

TEST(GameArguments, HelpListsEveryFlagAndExitsZero) {
    GameArguments parsed;
    const auto exit = GameArguments::Parse({"--help"}, parsed);
    // Help also ends the program early, so it comes back as an exit like a bad command line does,
    // but with code 0 and the usage text as its message.
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
    for (const char* flag : {"--size", "--data-dir", "--headless", "--frame-stats", "--autoplay", "--seconds",
                             "--screenshot", "--seed", "--start", "--report-dice", "--host", "--connect",
                             "--host-lan", "--join-lan", "--port"}) {
        EXPECT_NE(exit->message.find(flag), std::string::npos) << flag;
    }
}

TEST(GameArguments, RefusesWhatIsNotTheGamesCommandLine) {
    // The rows cover a missing value, a zero or oversized number, text where a number belongs, NaN
    // and infinity, an empty folder and a port outside its range. --host is refused alone although
    // it passes with --headless and --autoplay, and so are two netplay roles together. "custom" is
    // no start word, although a custom game type exists.
    const std::vector<std::vector<std::string>> bad{
        {"--size", "540"},
        {"--size", "0x960"},
        {"--size", "540x99999"},
        {"--size", "ax960"},
        {"--seconds", "-1"},
        {"--seconds"},
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--until-throws", "0"},
        {"--frames", "3"},
        {"--seed", "x"},
        {"--data-dir", ""},
        {"--host"},
        {"--headless", "--autoplay", "--host", "--join-lan"},
        {"--headless", "--autoplay", "--connect", ":7000"},
        {"--headless", "--autoplay", "--connect", "host:99999"},
        {"--headless", "--autoplay", "--host", "--port", "0"},
        {"--start", "custom"},
        {"--start"},
    };
    for (const auto& args : bad) {
        // A fresh object for each row keeps one refused line from influencing the next. The last
        // word of the row labels a failure, so no row may be empty.
        GameArguments parsed;
        const auto exit = GameArguments::Parse(args, parsed);
        ASSERT_TRUE(exit) << args.back();
        EXPECT_EQ(exit->code, EXIT_BAD_COMMAND_LINE) << args.back();
        EXPECT_FALSE(exit->message.empty());
    }
}

TEST(ResultsWording, SaysWhoWonAndWhy) {
    struct Case {
        GameType type;
        bool localWon;
        bool conceded;
        bool victorySign;
        const char* headline;
        const char* line;
    };
    // The conceded flag speaks of the losing side: with localWon true it is the opponent who gave
    // up. Split screen shows the victory sign even when the local side lost, because the winner
    // sits at the same device, so its last two rows expect true.
    const Case cases[] = {
        {GameType::Quick, true, false, true, "Victory!", "You banked the winning score"},
        {GameType::Quick, true, true, true, "Victory!", "Your opponent conceded"},
        {GameType::Quick, false, false, false, "Defeat", "Your opponent won this time"},
        {GameType::Custom, false, true, false, "Defeat", "You conceded"},
        {GameType::SplitScreen, true, true, true, "Player 1 wins", "Player 2 conceded"},
        {GameType::SplitScreen, false, true, true, "Player 2 wins", "Player 1 conceded"},
        {GameType::SplitScreen, false, false, true, "Player 2 wins", "Player 2 banked the winning score"},
    };
    for (const Case& c : cases) {
        const ResultsWording wording = ResultsWording::For(c.type, c.localWon, c.conceded);
        EXPECT_EQ(wording.victorySign, c.victorySign) << c.headline << " / " << c.line;
        EXPECT_EQ(wording.headline, c.headline);
        EXPECT_EQ(wording.line, c.line);
    }
}

// Both final scores, this device's side first; split screen names the sides as the headline does.
TEST(ResultsWording, ShowsBothFinalScoresFromThisDevicesSide) {
    struct Case {
        GameType type;
        PlayerType localSide;
        int playerBanked;
        int opponentBanked;
        const char* shown;
    };
    // The banked points are given by side and shown by device. In the second row the local side is
    // Opponent, so 2050 and 1300 swap places and "You" gets 1,300. Thousands are separated by a
    // comma, and 900 and 0 stay plain.
    const Case cases[] = {
        {GameType::Quick, PlayerType::Player, 2050, 1300, "You 2,050 - 1,300 Opponent"},
        {GameType::Multiplayer, PlayerType::Opponent, 2050, 1300, "You 1,300 - 2,050 Opponent"},
        {GameType::Multiplayer, PlayerType::Player, 0, 350, "You 0 - 350 Opponent"},
        {GameType::SplitScreen, PlayerType::Player, 900, 2000, "Player 1 900 - 2,000 Player 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultsWording::FinalScore(c.type, c.localSide, c.playerBanked, c.opponentBanked), c.shown);
    }
}

TEST(HostAddress, ANameOrAddressWithAnOptionalPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    };
    // Without a colon the port passed by the caller, 7777, is used. Port 0 and 65536, one past the
    // largest 16-bit number, are refused, and so are trailing letters after the digits, an empty
    // name, spaces and shell characters.
    const Case cases[] = {
        {"192.168.1.20", true, "192.168.1.20", 7777},
        {"192.168.1.20:7801", true, "192.168.1.20", 7801},
        {"game-box.local", true, "game-box.local", 7777},
        {"", false, "", 0},
        {":7000", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:7x", false, "", 0},
        {"a b", false, "", 0},
        {"x;rm -rf /", false, "", 0},
    };
    for (const Case& c : cases) {
        const std::optional<HostAddress> parsed = ParseHostAddress(c.text, 7777);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->address, c.address);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

TEST(FrameStatistics, ReportsMediansAndNinetyNinthPercentiles) {
    FrameStatistics stats;
    // Frame times run from 1 to 100, update times are half of that and render times a quarter. The
    // percentile is one of the samples, not a value between two: p50 is the 50th, 50.0 and not
    // 50.5, and p99 of the render times is 99 * 0.25 = 24.75.
    for (int i = 1; i <= 100; ++i) {
        stats.Add(i, i * 0.5, i * 0.25);
    }
    const auto json = nlohmann::json::parse(stats.ToJson());
    EXPECT_EQ(json["frames"], 100);
    EXPECT_DOUBLE_EQ(json["frameMs"]["p50"].get<double>(), 50.0);
    EXPECT_DOUBLE_EQ(json["frameMs"]["p99"].get<double>(), 99.0);
    EXPECT_DOUBLE_EQ(json["updateMs"]["p50"].get<double>(), 25.0);
    EXPECT_DOUBLE_EQ(json["renderMs"]["p99"].get<double>(), 24.75);
    // rfind from position 0 matches only at the very start, so this pins the order of the keys in
    // the text. The parsed object could not show it, since nlohmann::json sorts its keys by
    // default.
    EXPECT_EQ(stats.ToJson().rfind("{\"frames\":100,\"frameMs\":{\"p50\":", 0), 0u);
    EXPECT_EQ(json["gamesFinished"], 0);
    stats.SetGamesFinished(3);
    EXPECT_EQ(nlohmann::json::parse(stats.ToJson())["gamesFinished"], 3);
    // With no samples the percentiles are zeros rather than a read from an empty list, and the
    // text is still complete JSON.
    EXPECT_EQ(FrameStatistics().ToJson(),
              "{\"frames\":0,\"frameMs\":{\"p50\":0.0,\"p99\":0.0},\"updateMs\":{\"p50\":0.0,\"p99\":0.0},"
              "\"renderMs\":{\"p50\":0.0,\"p99\":0.0},\"gamesFinished\":0}");
}

TEST(FrameStatistics, ReportsTheFirstFrameOnceOneWasShown) {
    FrameStatistics stats;
    stats.Add(40.0, 1.0, 39.0);
    // Adding a frame is not enough: the startup keys are left out until SetFirstFrame is called.
    // The times are then rounded to two decimals, 312.346 to 312.35 and 40.004 to 40.0.
    EXPECT_FALSE(nlohmann::json::parse(stats.ToJson()).contains("startupMs"));
    stats.SetFirstFrame(312.346, 40.004);
    const auto json = nlohmann::json::parse(stats.ToJson());
    EXPECT_DOUBLE_EQ(json["startupMs"].get<double>(), 312.35);
    EXPECT_DOUBLE_EQ(json["firstFrameMs"].get<double>(), 40.0);
}

TEST(FrameStatistics, DrawnFramesAreSummedApartFromSkippedOnes) {
    FrameStatistics stats;
    // This makes thirty samples: ten each of 1.0, 1.5 and 21 to 30. Sorted, the 15th is 1.5, the
    // median of all. Among the ten drawn ones the 5th is 25 and the 10th is 30, and their render
    // times run from 19 to 28 with 23 as the 5th.
    for (int i = 1; i <= 10; ++i) {
        stats.Add(20.0 + i, 1.0, 18.0 + i);  // drawn
        stats.Add(1.0, 1.0, 0.0);            // unchanged screen, not drawn
        stats.Add(1.5, 1.5, 0.0);
    }
    const auto json = nlohmann::json::parse(stats.ToJson());
    EXPECT_EQ(json["frames"], 30);
    EXPECT_DOUBLE_EQ(json["frameMs"]["p50"].get<double>(), 1.5) << "most frames were skipped";
    EXPECT_EQ(json["drawnFrames"], 10);
    EXPECT_DOUBLE_EQ(json["drawnFrameMs"]["p50"].get<double>(), 25.0);
    EXPECT_DOUBLE_EQ(json["drawnFrameMs"]["p99"].get<double>(), 30.0);
    EXPECT_DOUBLE_EQ(json["drawnRenderMs"]["p50"].get<double>(), 23.0);
}

}  // namespace
}  // namespace sixdice::game
