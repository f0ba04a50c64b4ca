// Where the services' settings come from, the descriptor limit they raise, and the connection caps that
// keep a flood of idle connections from locking new clients out.
#include "services/MatchMakerHarness.h"
#include "services/PrometheusText.h"
#include "services/RawConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <thread>

#include <filesystem>
#include <fstream>
#include <regex>

namespace sixdice::testing {
namespace {

// A folder of the test's own, gone afterwards.
class TempFolder {
public:
    // The pid separates test processes running side by side, and the counter separates folders
    // within one process.
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("sixdice-settings-" + std::to_string(getpid()) + "-" + std::to_string(counter_++))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before its path is handed out.
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// Each source gives its own thread count (file 3, environment 4, flag 5), so the number in the
// "listening" event shows which source won.
TEST(SettingsTest, AFlagBeatsTheEnvironmentWhichBeatsTheConfigFile) {
    TempFolder folder;
    const std::string config = folder.Write("server.conf", "threads = 3\nexpire-seconds = 7\n");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int threads;
    };
    const std::vector<Case> cases = {
        {"the file alone", {"--config", config}, {}, 3},
        {"the file named by the environment", {}, {"SIXDICE_SERVER_CONFIG=" + config}, 3},
        {"the environment over the file", {"--config", config}, {"SIXDICE_SERVER_THREADS=4"}, 4},
        {"the flag over both", {"--config", config, "--threads", "5"}, {"SIXDICE_SERVER_THREADS=4"}, 5},
    };
    for (const Case& c : cases) {
        // Port 0 lets the system choose a free port, so the cases do not depend on a fixed one.
        std::vector<std::string> command = {SIXDICE_SERVER_BIN, "--listen", "127.0.0.1:0"};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ServiceProcess server(command, c.environment);
        const auto listening = server.WaitForEvent("listening");
        ASSERT_TRUE(listening) << c.what << '\n' << server.Output();
        EXPECT_EQ((*listening)["threads"], c.threads) << c.what;
        // After SIGTERM the server is expected to shut down by itself with status 0; a crash or a
        // forced kill would give -1.
        EXPECT_EQ(server.Stop(), 0) << c.what;
    }
}

// Each case has one bad setting. The server must end without a "listening" event, exit with status
// 2 and name the culprit in its output. For the environment case that is the setting's own name,
// expire-seconds, not the variable's.
TEST(SettingsTest, ABadSettingInAnySourceStopsTheStartWithItsReason) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a word for a number in the file",
         {"--config", folder.Write("words.conf", "threads = many\n")},
         {},
         "threads"},
        {"a setting the program does not have",
         {"--config", folder.Write("unknown.conf", "colour = blue\n")},
         {},
         "colour"},
        {"a number out of range in the environment",
         {},
         {"SIXDICE_SERVER_EXPIRE_SECONDS=0"},
         "expire-seconds"},
        {"a config file that is not there", {"--config", "/nonexistent/sixdice.conf"}, {}, "sixdice.conf"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command = {SIXDICE_SERVER_BIN, "--listen", "127.0.0.1:0"};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ServiceProcess server(command, c.environment);
        // Returns as soon as the process ends, so the ten seconds pass in full only if the server
        // neither starts nor exits.
        EXPECT_FALSE(server.WaitForEvent("listening", "", std::chrono::seconds(10))) << c.what;
        // The child has normally ended by now but is not yet reaped, so the SIGTERM changes
        // nothing and Stop() picks up the status the program chose itself.
        EXPECT_EQ(server.Stop(), 2) << c.what << '\n' << server.Output();
        EXPECT_NE(server.Output().find(c.reason), std::string::npos) << c.what << '\n' << server.Output();
    }
}

TEST(SettingsTest, HelpListsEverySettingWithItsEnvironmentVariable) {
    for (const auto& [program, prefix] :
         {std::pair{SIXDICE_SERVER_BIN, "SIXDICE_SERVER_"}, std::pair{SIXDICE_RELAY_BIN, "SIXDICE_RELAY_"}}) {
        ServiceProcess help({program, "--help"});
        // No line is expected to hold this text, so the call waits until the output ends. Only
        // then is Output() complete and the exit status the program's own.
        EXPECT_FALSE(help.WaitForLine("no such line", std::chrono::seconds(10)));
        EXPECT_EQ(help.Stop(), 0);
        const std::string text = help.Output();
        // Matches only lines that start with two spaces and a long option, so a flag mentioned
        // within a description is not taken for a setting.
        const std::regex option(R"(^  --([a-z-]+))");
        int options = 0;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::smatch name;
            if (!std::regex_search(line, name, option) || name[1] == "help") {
                continue;
            }
            ++options;
            // Builds the expected variable from the flag: for the server, "max-connections"
            // becomes SIXDICE_SERVER_MAX_CONNECTIONS.
            std::string variable = prefix;
            for (const char c : name[1].str()) {
                variable += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            EXPECT_NE(line.find("(Env:" + variable + ")"), std::string::npos) << line;
        }
        // Without this, a help layout that the pattern no longer matches would pass with no
        // setting checked.
        EXPECT_GT(options, 8) << text;
        // The space after "--max-connections" matters: without it, "--max-connections-per-address"
        // alone would satisfy the search.
        for (const char* shared :
             {"--listen", "--threads", "--drain-seconds", "--max-connections ",
              "--max-connections-per-address", "--request-timeout-seconds", "--config"}) {
            EXPECT_NE(text.find(shared), std::string::npos) << program << " lacks " << shared;
        }
    }
}

// prlimit sets a soft limit of 256 and a hard one of 1024, then becomes the server, so Stop()
// signals the server itself. The cap must follow from the raised limit: 1024 - 64 = 960
// connections.
TEST(LimitsTest, TheSoftDescriptorLimitIsRaisedToTheHardOneAndSizesTheConnectionCap) {
    ServiceProcess server(
        {"/usr/bin/prlimit", "--nofile=256:1024", SIXDICE_SERVER_BIN, "--listen", "127.0.0.1:0"});
    const auto limit = server.WaitForEvent("fd_limit");
    ASSERT_TRUE(limit) << server.Output();
    EXPECT_EQ((*limit)["before"], 256);
    EXPECT_EQ((*limit)["soft"], 1024);
    EXPECT_EQ((*limit)["hard"], 1024);
    EXPECT_EQ((*limit)["maxConnections"], 1024 - 64);
    ASSERT_TRUE(server.WaitForEvent("listening"));
    EXPECT_EQ(server.Stop(), 0);
}

// Three connections fill the cap and a fourth arrives. The server must close the one unused for
// longest, serve the newcomer, keep the other two and count one closing under the reason that
// belongs to the cap.
TEST(LimitsTest, AtACapTheIdlestConnectionMakesRoomForANewClient) {
    struct Case {
        const char* what;
        std::vector<std::string> caps;
        const char* reason;
    };
    // In the first case the per-address value of 0 must not act as a cap, since all three
    // connections come from one address and are served.
    const std::vector<Case> cases = {
        {"the total cap",
         {"--max-connections", "3", "--max-connections-per-address", "0"},
         "idlest_for_new_client"},
        {"the cap of one address", {"--max-connections-per-address", "3"}, "idlest_of_address"},
    };
    for (const Case& c : cases) {
        MatchMakerServer server(StoreKind::Memory, c.caps);
        ASSERT_TRUE(server.Up()) << c.what;
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawConnection>(server.Port()));
            held.back()->Write(GetRequest("/healthz"));
            // Reading each reply before opening the next connection fixes the order of last use:
            // 0, 1, 2. After the extra request on 1 it is 0, 2, 1.
            ASSERT_NE(held.back()->ReadReply().find("200 OK"), std::string::npos) << c.what;
        }
        // The middle one is used again, so the first is now the idlest.
        held[1]->Write(GetRequest("/healthz"));
        ASSERT_NE(held[1]->ReadReply().find("200 OK"), std::string::npos) << c.what;

        HttpClient newcomer(server.Port());
        EXPECT_EQ(newcomer.Get("/healthz").status, 200) << c.what;
        EXPECT_TRUE(held[0]->ClosedByServer()) << c.what;
        // Had the server chosen by age or closed more than it needed, one of these two would fail
        // to answer.
        for (std::size_t i : {1u, 2u}) {
            held[i]->Write(GetRequest("/healthz"));
            EXPECT_NE(held[i]->ReadReply().find("200 OK"), std::string::npos) << c.what << ' ' << i;
        }
        const auto samples = ParsePrometheusText(newcomer.Get("/metrics").body);
        ASSERT_TRUE(samples) << c.what;
        EXPECT_EQ(MetricSum(*samples, "sixdice_http_connections_closed_total", {{"reason", c.reason}}), 1)
            << c.what;
    }
}

// When both connections allowed to an address are in the middle of a request, neither may be
// closed for a newcomer. The third must get a 503 with Retry-After, and the two waiting requests
// must still be answered.
TEST(LimitsTest, WhenEveryConnectionOfAnAddressIsBusyANewOneIsToldToComeBack) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    // The Redis timeout of 20 seconds is far above the 1.5 second pause, so the held check-ins
    // wait it out instead of failing.
    MatchMakerServer server(StoreKind::Redis,
                            {"--max-connections-per-address", "2", "--redis-timeout-seconds", "20"}, &redis);
    ASSERT_TRUE(server.Up());
    // Redis holds the two check-ins: both connections of 127.0.0.1 are busy answering them.
    RawConnection control(redis.Port());
    control.Write("CLIENT PAUSE 1500\r\n");
    // The pause must be confirmed before the check-ins are sent, or Redis could answer them at
    // once and leave the connections idle.
    ASSERT_EQ(control.ReadLine(), "+OK");
    RawConnection first(server.Port()), second(server.Port());
    first.Write(CheckInRequest("busy-one"));
    second.Write(CheckInRequest("busy-two"));
    // Another address watches, within its own cap.
    RawConnection watcher(server.Port(), "127.0.0.2");
    double inFlight = 0;
    // Three requests in flight are the two held check-ins and this /metrics request itself. Going
    // on earlier could let the third connection in while one of the others still counts as idle.
    while (inFlight < 3) {
        watcher.Write(GetRequest("/metrics"));
        const std::string reply = watcher.ReadReply();
        // The body starts after the blank line that ends the headers; 4 is the length of
        // "\r\n\r\n".
        const auto samples = ParsePrometheusText(reply.substr(reply.find("\r\n\r\n") + 4));
        ASSERT_TRUE(samples) << reply;
        inFlight = MetricSum(*samples, "sixdice_http_requests_in_flight");
    }
    RawConnection third(server.Port());
    // Nothing is written on this connection: the refusal has to come without a request.
    const std::string refused = third.ReadReply();
    EXPECT_NE(refused.find("HTTP/1.1 503"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos) << refused;
    EXPECT_TRUE(third.ClosedByServer());
    // These replies come once the pause is over, and show that the refusal did not cost the busy
    // connections their answers.
    for (RawConnection* busy : {&first, &second}) {
        EXPECT_NE(busy->ReadReply().find("HTTP/1.1 200"), std::string::npos) << "the busy ones are answered";
    }
    const auto logged = server.Process().WaitForEvent("connection_refused");
    ASSERT_TRUE(logged);
    EXPECT_EQ((*logged)["address"], "127.0.0.1");
    watcher.Write(GetRequest("/metrics"));
    const std::string reply = watcher.ReadReply();
    const auto samples = ParsePrometheusText(reply.substr(reply.find("\r\n\r\n") + 4));
    ASSERT_TRUE(samples);
    EXPECT_EQ(
        MetricSum(*samples, "sixdice_http_connections_closed_total", {{"reason", "refused_address_full"}}),
        1);
}

// The soft and hard limits are both 256, so there is nothing to raise and the cap is 256 - 64 =
// 192. The request timeout of 600 seconds keeps silent connections from being closed for their
// silence during the test, so room comes from the cap's own closings.
TEST(LimitsTest, ThousandsOfSilentConnectionsAtALowDescriptorLimitDoNotLockOutANewClient) {
    // 600 silent connections against room for 192: each new one pushes out the quietest.
    ServiceProcess server({"/usr/bin/prlimit", "--nofile=256:256", SIXDICE_SERVER_BIN, "--listen",
                           "127.0.0.1:0", "--threads", "2", "--request-timeout-seconds", "600"});
    const auto port = server.WaitForPort("listening", "address");
    ASSERT_TRUE(port);
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 600; ++i) {
        silent.push_back(std::make_unique<RawConnection>(*port));
        ASSERT_TRUE(silent.back()->Connected()) << i;
    }
    HttpClient http(*port);
    // A full check-in, not just an accepted connection, shows that a real client still gets
    // through.
    TestPlayer player(http, "late-comer");
    EXPECT_EQ(player.CheckIn().status, 200);
    // The kernel takes the connections before the server has accepted them all: wait for the last.
    const auto closedForNewClients = [&] {
        // A reply that cannot be parsed counts as 0, so the polling loop below simply tries again.
        const auto samples = ParsePrometheusText(http.Get("/metrics").body);
        return samples ? MetricSum(*samples, "sixdice_http_connections_closed_total",
                                   {{"reason", "idlest_for_new_client"}})
                       : 0.0;
    };
    // Of 600 silent connections at most 192 can stay, so at least 408 must be closed. Polling
    // every 10 ms gives the server about five seconds, plus the time of the requests.
    for (int i = 0; i < 500 && closedForNewClients() < 600 - 192; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(closedForNewClients(), 600 - 192);
    const auto samples = ParsePrometheusText(http.Get("/metrics").body);
    ASSERT_TRUE(samples);
    EXPECT_LE(MetricSum(*samples, "sixdice_http_connections"), 192);
    // A wait of zero only searches the lines read so far. Running out of descriptors would show up
    // here as a failed accept, which the cap is there to prevent.
    EXPECT_FALSE(server.WaitForEvent("accept_failed", "", std::chrono::milliseconds(0)));
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace sixdice::testing
