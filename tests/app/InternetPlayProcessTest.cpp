/*
 * Runs the match-maker service, the relay and headless games as child processes on loopback, and
 * judges them by their output lines, logs, HTTP answers and exit codes. A test makes an empty
 * folder, starts Services in it, checks Up(), and only then starts its InternetGame processes,
 * because a game takes both service addresses from Services while it is being constructed. The
 * services pick their ports themselves and announce them in a start line, which is where the port
 * numbers used everywhere else come from. Folders carry the test's name and the process id, so
 * tests share no files.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"

namespace {

using sixdice::testing::ChildProcess;
using sixdice::testing::Seconds;

constexpr Seconds START_LIMIT{60.0};
constexpr Seconds WHOLE_GAME_LIMIT{600.0};

// The port of `field`'s 127.0.0.1:PORT in a service's start line ("event":"listening"); 0 when absent.
int PortAfter(const std::string& line, const std::string& field) {
    std::smatch match;
    const std::regex pattern("\"" + field + "\":\"127\\.0\\.0\\.1:([0-9]+)\"");
    return std::regex_search(line, match, pattern) ? std::stoi(match[1]) : 0;
}

// The service's start line, past what it logs before it listens.
std::optional<std::string> StartLine(ChildProcess& service) {
    // The limit applies to each line read, not to the whole start, so a service that keeps logging
    // other lines gets more time. The loop ends without a result once ReadLine gives no line.
    while (const std::optional<std::string> line = service.ReadLine(START_LIMIT)) {
        if (line->find("\"event\":\"listening\"") != std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

std::string TestFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("sixdice-internet-" + name + "-" + std::to_string(getpid()));
    // A process id can come round again, so leftovers under the same name are cleared first: an
    // old log or deviceId must not be taken for one of this run.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// The match-maker service and the relay on loopback, each on a port of its own choosing.
class Services {
public:
    // The folder must exist already, since both logs go into it. The port members have their
    // initial 0 before this body runs, so a service that prints no start line leaves its port at 0
    // and Up() answers false.
    explicit Services(const std::string& folder) : folder_(folder) {
        // Port 0 lets the system choose a free port, which is then read back from the start line.
        StartServer(0);
        relay_.emplace(SIXDICE_RELAY_BINARY,
                       std::vector<std::string>{"--listen", "127.0.0.1:0", "--enet-listen", "127.0.0.1:0",
                                                "--threads", "1", "--idle-seconds", "30"},
                       folder_ + "/relay.log");
        if (const std::optional<std::string> line = StartLine(*relay_)) {
            relayPort = PortAfter(*line, "http");
        }
    }

    // Also restarts the service on a given port. The old ChildProcess is destroyed before the new
    // one is made, so the two objects never compete for that port.
    void StartServer(int port) {
        server_.reset();
        server_.emplace(
            SIXDICE_SERVER_BINARY,
            std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(port), "--threads", "1"},
            folder_ + "/server.log");
        const std::optional<std::string> line = StartLine(*server_);
        // A failed start puts 0 here rather than keeping the port of an earlier run.
        serverPort = line ? PortAfter(*line, "address") : 0;
    }
    // The port members keep their values after a stop, so Up() tells how the last start went, not
    // whether a process still runs.
    void StopServer() { server_.reset(); }
    void StopRelay() { relay_.reset(); }

    bool Up() const { return serverPort > 0 && relayPort > 0; }
    std::string ServerUrl() const { return "http://127.0.0.1:" + std::to_string(serverPort) + "/"; }
    std::string RelayUrl() const { return "http://127.0.0.1:" + std::to_string(relayPort) + "/"; }

    int serverPort = 0;
    int relayPort = 0;

private:
    std::string folder_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> relay_;
};

// One headless game that looks for an internet opponent, with a data folder of its own.
class InternetGame : public ChildProcess {
public:
    // The addresses are copied into the arguments here, so a service restarted later must return
    // on its old port for this game to find it. Data() is static because it runs before the base
    // class is constructed, and it creates the data folder before the process can look for it.
    InternetGame(const Services& services, const std::string& folder, const std::string& name)
        : ChildProcess(SIXDICE_GAME_BINARY,
                       {"--headless", "--autoplay", "--internet", "--server", services.ServerUrl(), "--relay",
                        services.RelayUrl(), "--data-dir", Data(folder, name)},
                       folder + "/" + name + ".log") {}

private:
    static std::string Data(const std::string& folder, const std::string& name) {
        std::filesystem::create_directories(folder + "/" + name);
        return folder + "/" + name;
    }
};

// The first line with `text` in either game's log.
std::optional<std::string> EitherLog(ChildProcess& a, ChildProcess& b, const std::string& text,
                                     Seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Testing the deadline at the end means that both logs are looked at least once, even with a
    // zero timeout. Each look waits for nothing, so a silent game cannot hold up the other; if
    // both have the text, the line of `a` is returned.
    do {
        for (ChildProcess* game : {&a, &b}) {
            if (std::optional<std::string> line = game->WaitForLog(text, Seconds(0))) {
                return line;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

nlohmann::json PostJson(int port, const std::string& path, const nlohmann::json& body) {
    httplib::Client client("127.0.0.1", port);
    const httplib::Result result = client.Post(path, body.dump(), "application/json");
    // Only a request that got no response gives a null value. A response with an error status
    // still has its body parsed, and a body that is not JSON gives a discarded value instead of an
    // exception.
    if (!result) {
        return nlohmann::json();
    }
    return nlohmann::json::parse(result->body, nullptr, false);
}

TEST(InternetPlay, TwoGamesPairPlayAWholeGameOverTheRelayAndAThirdPartyCannotTakeTheSeat) {
    const std::string folder = TestFolder("whole");
    Services services(folder);
    ASSERT_TRUE(services.Up());
    InternetGame first(services, folder, "first");
    InternetGame second(services, folder, "second");
    ASSERT_TRUE(first.Started() && second.Started());

    // Whoever serves logs the relay match it created. The relay lists its name to anyone: the service's
    // random match id, never a player id that someone could then check in with.
    const std::optional<std::string> created =
        EitherLog(first, second, "OnMatchCreated: [networkId ", START_LIMIT);
    ASSERT_TRUE(created.has_value());
    const std::optional<std::string> named = EitherLog(first, second, "Creating a new match: ", Seconds(1));
    ASSERT_TRUE(named.has_value());
    // The name is all that follows the 7 characters of "match: ", up to the end of the line.
    const std::string matchName = named->substr(named->find("match: ") + 7);
    EXPECT_EQ(matchName.size(), 24u) << matchName;
    const std::optional<std::string> found =
        EitherLog(first, second, "found an opponent: match ", Seconds(1));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->substr(found->find("match ") + 6), matchName) << "both devices know it from the service";
    for (const char* device : {"first", "second"}) {
        std::ifstream idFile(folder + "/" + device + "/deviceId");
        std::string deviceId;
        std::getline(idFile, deviceId);
        ASSERT_EQ(deviceId.size(), 32u) << device;
        // A name of 24 characters cannot hold a whole id of 32, so the next check, on the id's
        // first 12 characters, is the one that would notice a name made from a shortened id.
        EXPECT_EQ(matchName.find(deviceId), std::string::npos) << device;
        EXPECT_EQ(matchName.find(deviceId.substr(0, 12)), std::string::npos) << device;
    }
    // The pattern spans the whole line, so only the digits remain: "[networkId 17, ..." becomes
    // "17". A line that does not match would come through unchanged.
    const std::string networkId = std::regex_replace(*created, std::regex(".*networkId ([0-9]+),.*"), "$1");
    // A third party that learnt the match cannot join it without the secret the match-maker handed out.
    const nlohmann::json joined = PostJson(services.relayPort, "/match/join",
                                           {{"networkId", networkId},
                                            {"password", ""},
                                            {"publicAddress", ""},
                                            {"privateAddress", ""},
                                            {"eloScore", 0},
                                            {"domain", 1}});
    // The defaults are the failing values, so an answer that lacks either field does not pass for
    // a refusal.
    EXPECT_EQ(joined.value("success", true), false) << joined.dump();
    EXPECT_EQ(joined.value("text", ""), "wrong password");

    const std::optional<std::string> firstLine = first.ReadLine(WHOLE_GAME_LIMIT);
    // The long wait is spent on the first game; both play the same match, so the second should
    // report soon after.
    const std::optional<std::string> secondLine = second.ReadLine(Seconds(60));
    ASSERT_TRUE(firstLine && secondLine);
    // Parsing without exceptions lets a malformed line reach the `contains` checks, which answer
    // false and print the line.
    const nlohmann::json a = nlohmann::json::parse(*firstLine, nullptr, false);
    const nlohmann::json b = nlohmann::json::parse(*secondLine, nullptr, false);
    ASSERT_TRUE(a.contains("winner")) << *firstLine;
    ASSERT_TRUE(b.contains("winner")) << *secondLine;
    EXPECT_EQ(a["winner"], b["winner"]);
    EXPECT_EQ(a["playerBanked"], b["playerBanked"]);
    EXPECT_EQ(a["opponentBanked"], b["opponentBanked"]);
    EXPECT_NE(a["side"], b["side"]) << "one hosts, the other joins";
    EXPECT_EQ(a["tokens"], 5) << "six to start with, one spent";
    EXPECT_EQ(b["tokens"], 5);
    EXPECT_EQ(first.Wait(Seconds(30)), 0);
    EXPECT_EQ(second.Wait(Seconds(30)), 0);
    // The sides differ, so the two property names differ as well and neither result overwrites the
    // other.
    for (const nlohmann::json* line : {&a, &b}) {
        RecordProperty(std::string("side") + (*line)["side"].get<std::string>(), line->dump());
        std::cout << line->dump() << std::endl;
    }
}

TEST(InternetPlay, TheServiceStoppedMidSearchIsReportedAndTheSearchResumesWhenItIsBack) {
    const std::string folder = TestFolder("outage");
    Services services(folder);
    ASSERT_TRUE(services.Up());
    InternetGame game(services, folder, "searcher");
    // An answered request shows that the search had reached the service before it is taken away.
    ASSERT_TRUE(game.WaitForLog("POST (200)", START_LIMIT));
    // Kept in a local because StartServer overwrites serverPort, and the running game knows the
    // service by this port alone.
    const int port = services.serverPort;
    services.StopServer();
    ASSERT_TRUE(game.WaitForLog("Network Error: [POST]", Seconds(30)));
    services.StartServer(port);
    ASSERT_EQ(services.serverPort, port);
    EXPECT_TRUE(game.WaitForLog("The match-maker service answers again", Seconds(60)));
    // And a second searcher is paired with it as before.
    InternetGame other(services, folder, "other");
    // Waits on the first searcher's own log, so it is the game that lived through the outage that
    // must be paired.
    EXPECT_TRUE(game.WaitForLog("Match Name: ", Seconds(60)));
}

TEST(InternetPlay, TheRelayStoppedMidGameEndsTheGameOnBothSidesAsDisconnected) {
    const std::string folder = TestFolder("relaydown");
    Services services(folder);
    ASSERT_TRUE(services.Up());
    InternetGame first(services, folder, "first");
    InternetGame second(services, folder, "second");
    ASSERT_TRUE(EitherLog(first, second, "All Connections Ready: True", START_LIMIT * 2));
    // A throw has been logged by now, so the relay is stopped during play and not while the games
    // are still connecting.
    ASSERT_TRUE(EitherLog(first, second, "DoRoll", Seconds(60)));
    services.StopRelay();
    const std::optional<std::string> a = first.ReadLine(Seconds(60));
    const std::optional<std::string> b = second.ReadLine(Seconds(60));
    ASSERT_TRUE(a && b);
    // The whole line is compared as text, so an extra field or even a space would fail.
    EXPECT_EQ(*a, R"({"disconnected":true})");
    EXPECT_EQ(*b, R"({"disconnected":true})");
    EXPECT_EQ(first.Wait(Seconds(30)), 3);
    EXPECT_EQ(second.Wait(Seconds(30)), 3);
}

}  // namespace
