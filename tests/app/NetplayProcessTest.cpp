/*
 * Plays games between separate sixdice-netplay processes over UDP on loopback and checks how they
 * end: a whole game, a refused request, a killed peer, no host at all, and a stranger on the
 * host's port. A host is started first on a port from FreeUdpPort, then a client that is given the
 * same port. Results arrive as one JSON line through ReadLine followed by an exit code, while
 * events in the middle of a game are found by reading the log files again and again. File names
 * carry the port, which keeps the logs of different tests apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/netfw/EnetTransport.h"
#include "support/ChildProcess.h"
#include "support/FreeUdpPort.h"

namespace {

using sixdice::testing::ChildProcess;
using sixdice::testing::FreeUdpPort;
using sixdice::testing::Seconds;
using sixdice::testing::WaitForUdpListener;

// One sixdice-netplay process.
class NetplayProcess : public ChildProcess {
public:
    // Without a log path the output is thrown away, so a test that wants to wait for a log line or
    // show LogTail must name a file.
    explicit NetplayProcess(const std::vector<std::string>& arguments,
                            const std::string& logPath = "/dev/null")
        : ChildProcess(SIXDICE_NETPLAY_BINARY, arguments, logPath) {}
};

constexpr Seconds WHOLE_GAME_LIMIT{600.0};

// The end of a process's log, for the message of a failed check.
std::string LogTail(const std::filesystem::path& path) {
    std::ifstream log(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    constexpr size_t SHOWN = 30;
    std::string tail = path.string() + ":\n";
    // With 45 lines this starts at index 15 and shows the last 30. The comparison comes first
    // because the sizes are unsigned: with 12 lines the subtraction would wrap round to a huge
    // index instead of giving 0.
    for (size_t i = lines.size() > SHOWN ? lines.size() - SHOWN : 0; i < lines.size(); ++i) {
        tail += lines[i] + "\n";
    }
    return tail;
}

TEST(NetplayProcesses, TwoProcessesOnLoopbackPlayAWholeGameAndAgreeOnTheResult) {
    const std::uint16_t hostPort = FreeUdpPort();
    const std::string port = std::to_string(hostPort);
    const std::filesystem::path logs = std::filesystem::temp_directory_path() / ("sixdice-netplay-" + port);
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port}, logs.string() + "-host.log");
    ASSERT_TRUE(host.Started());
    // The client is started only when the host's port is open, so its first attempt to connect
    // finds someone there.
    ASSERT_TRUE(WaitForUdpListener(hostPort, std::chrono::seconds(60)));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port},
                          logs.string() + "-client.log");
    ASSERT_TRUE(client.Started());

    const std::optional<std::string> hostLine = host.ReadLine(WHOLE_GAME_LIMIT);
    const std::optional<std::string> clientLine = client.ReadLine(Seconds(30));
    // Both logs are read before the first check on the results, so a failure of either side can
    // show what the two processes were doing.
    const std::string processLogs =
        LogTail(logs.string() + "-host.log") + LogTail(logs.string() + "-client.log");
    ASSERT_TRUE(hostLine.has_value()) << processLogs;
    ASSERT_TRUE(clientLine.has_value())
        << "client ended with " << client.Wait(Seconds(10)).value_or(-1) << "\n"
        << processLogs;
    // Reached only when both results came in; after a failed check above, the logs stay on disk.
    std::filesystem::remove(logs.string() + "-host.log");
    std::filesystem::remove(logs.string() + "-client.log");
    const auto hostResult = nlohmann::json::parse(*hostLine);
    const auto clientResult = nlohmann::json::parse(*clientLine);
    ASSERT_TRUE(hostResult.contains("winner")) << *hostLine;
    ASSERT_TRUE(clientResult.contains("winner")) << *clientLine;
    // The lines name the sides of the game, not "me" and "the other", so equal values mean that
    // the devices agree.
    for (const char* key : {"winner", "playerBanked", "opponentBanked"}) {
        EXPECT_EQ(hostResult[key], clientResult[key]) << key;
    }
    // The banked points are picked by the winner's side: with "Opponent" as winner, playerBanked
    // is the loser's total and may be any lower number.
    const int winnerBanked = hostResult["winner"] == "Player" ? hostResult["playerBanked"].get<int>()
                                                              : hostResult["opponentBanked"].get<int>();
    EXPECT_GE(winnerBanked, 2000);
    // The host carries the game; what it sends is what the client takes (reliable channel included).
    EXPECT_GT(hostResult["bytesSent"].get<int>(), clientResult["bytesSent"].get<int>());
    EXPECT_GT(clientResult["bytesReceived"].get<int>(), 0);
    EXPECT_EQ(host.Wait(Seconds(10)), 0);
    EXPECT_EQ(client.Wait(Seconds(10)), 0);
}

// Whether the file has a line containing `text`, looking until `timeout` has passed.
bool WaitForLogLine(const std::filesystem::path& path, const std::string& text, Seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The file is opened anew and read from the top each time, so a line written before the call
    // counts too. A file that does not exist yet simply has no lines, and a line caught half
    // written is read again in full on the next pass.
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream log(path);
        for (std::string line; std::getline(log, line);) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Two devices over ENet on loopback: the joining device's person has the coach on, asks for it, and the
// host refuses it, as it refuses the coach in every game between devices.
TEST(NetplayProcesses, TheHostRefusesTheCoachToTheJoiningDevice) {
    const std::uint16_t hostPort = FreeUdpPort();
    const std::string port = std::to_string(hostPort);
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("sixdice-coach-refused-" + port);
    // The same port may have been handed out in an earlier run, whose logs could already contain
    // the lines awaited below.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "client");
    {
        std::ofstream prefs(base / "client" / "prefs.json");
        prefs << R"({"appSettings.coach":1})";
    }
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port}, base / "host.log");
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForUdpListener(hostPort, std::chrono::seconds(60)));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port, "--data-dir",
                           (base / "client").string()},
                          base / "client.log");
    ASSERT_TRUE(client.Started());
    EXPECT_TRUE(WaitForLogLine(base / "host.log", "Refusing the coach to", Seconds(120)))
        << LogTail(base / "host.log");
    EXPECT_TRUE(WaitForLogLine(base / "client.log", "The host refused the coach", Seconds(30)))
        << LogTail(base / "client.log");
    // The refusal is all this test needs, so the game is cut short rather than played to its end.
    client.Kill();
    host.Kill();
    // The logs and the client's data are kept when a check has failed.
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(base);
    }
}

TEST(NetplayProcesses, TheHostSurvivesAKilledClientAndReportsTheLostConnection) {
    const std::uint16_t hostPort = FreeUdpPort();
    const std::string port = std::to_string(hostPort);
    const std::filesystem::path hostLog =
        std::filesystem::temp_directory_path() / ("sixdice-killed-client-host-" + port + ".log");
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port}, hostLog);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForUdpListener(hostPort, std::chrono::seconds(60)));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port});
    ASSERT_TRUE(client.Started());
    // Killed once the game is under way, however long a loaded machine takes to get there.
    ASSERT_TRUE(WaitForLogLine(hostLog, "DoRoll for", Seconds(60)));
    client.Kill();

    const std::optional<std::string> line = host.ReadLine(Seconds(30));
    ASSERT_TRUE(line.has_value());
    // Compared as a parsed object, so spacing does not matter, but any further key would fail.
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"disconnected", true}}));
    // A lost connection ends with 3, where a finished game ends with 0 and a connection that was
    // never made ends with 4.
    EXPECT_EQ(host.Wait(Seconds(10)), 3);
    std::filesystem::remove(hostLog);
}

TEST(NetplayProcesses, AClientWithNoHostReportsAFailedConnect) {
    // FreeUdpPort supplies a port on which this test starts no host, so the attempt has nobody to
    // answer it.
    NetplayProcess client({"--connect", "127.0.0.1:" + std::to_string(FreeUdpPort())});
    ASSERT_TRUE(client.Started());
    const std::optional<std::string> line = client.ReadLine(Seconds(60));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"connectFailed", true}}));
    EXPECT_EQ(client.Wait(Seconds(10)), 4);
}

TEST(NetplayProcesses, TheClientSurvivesAKilledHostAndReportsTheLostConnection) {
    const std::string port = std::to_string(FreeUdpPort());
    const std::filesystem::path hostLog =
        std::filesystem::temp_directory_path() / ("sixdice-killed-host-host-" + port + ".log");
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port}, hostLog);
    ASSERT_TRUE(host.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port});
    ASSERT_TRUE(client.Started());
    // The host's log shows that play has begun, which means the client had connected: killing the
    // host now tests a lost connection, not a failed connect.
    ASSERT_TRUE(WaitForLogLine(hostLog, "DoRoll for", Seconds(60)));
    host.Kill();

    const std::optional<std::string> line = client.ReadLine(Seconds(60));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"disconnected", true}}));
    EXPECT_EQ(client.Wait(Seconds(10)), 3);
    std::filesystem::remove(hostLog);
}

// How often `text` stands in the file now.
int LogLines(const std::filesystem::path& path, const std::string& text) {
    std::ifstream log(path);
    int count = 0;
    for (std::string line; std::getline(log, line);) {
        // Adds one for a line however often the text stands in it. A missing file counts as 0.
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A third device connects to a LAN host before the real client, sends garbage and leaves: the client
// gets in meanwhile and the game goes on, on both devices, as if the stranger had never been there.
TEST(NetplayProcesses, AStrangerThatConnectsFirstAndLeavesNeitherKeepsTheClientOutNorEndsTheGame) {
    const std::uint16_t hostPort = FreeUdpPort();
    const std::string port = std::to_string(hostPort);
    const std::filesystem::path logs = std::filesystem::temp_directory_path() / ("sixdice-stranger-" + port);
    const std::filesystem::path hostLog = logs.string() + "-host.log";
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port}, hostLog);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForUdpListener(hostPort, std::chrono::seconds(60)));

    // The stranger lives inside the test process and has no loop of its own: its connection moves
    // forward only when `pump` is called.
    sixdice::EnetTransport stranger;
    const std::optional<sixdice::PeerId> peer = stranger.Connect("127.0.0.1", hostPort);
    ASSERT_TRUE(peer.has_value());
    const auto pump = [&stranger] {
        bool connected = false;
        sixdice::TransportEvent event;
        // The queue is emptied to the end even after Connected has been seen, and the flush then
        // sends whatever is waiting. The result covers this call alone, which is why the caller
        // stops at the first true.
        while (stranger.Poll(event)) {
            connected = connected || event.kind == sixdice::TransportEvent::Kind::Connected;
        }
        stranger.Flush();
        return connected;
    };
    bool connected = false;
    // Up to 3000 rounds of 10 ms, so about 30 seconds at the least before giving up.
    for (int i = 0; i < 3000 && !connected; ++i) {
        connected = pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The real client starts only after this, which guarantees that the stranger was there first.
    ASSERT_TRUE(connected);
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port},
                          logs.string() + "-client.log");
    ASSERT_TRUE(client.Started());
    for (int i = 0; i < 50; ++i) {
        const std::vector<std::uint8_t> garbage = {2, 0x7f, static_cast<std::uint8_t>(i)};
        stranger.Send(*peer, garbage, sixdice::Channel::Reliable);
        // Pumping after each message sends it out at once, so the garbage arrives while the client
        // is joining.
        pump();
    }
    // The game is under way while the stranger is still there (or was just dropped for its silence).
    ASSERT_TRUE(WaitForLogLine(hostLog, "DoRoll for", Seconds(60))) << LogTail(hostLog);
    // Takes in what arrived during the wait above, when nothing was driving the stranger.
    pump();
    stranger.Disconnect(*peer);
    // Without the flush the farewell could stay queued, since the stranger is not pumped again.
    stranger.Flush();
    // The count to beat is taken after the stranger has left: if 4 throws are logged now, the game
    // must reach 7.
    const int rolls = LogLines(hostLog, "DoRoll for");
    // Three more throws after the stranger is gone: the game did not end with it.
    const auto deadline = std::chrono::steady_clock::now() + Seconds(120.0);
    while (LogLines(hostLog, "DoRoll for") < rolls + 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(LogLines(hostLog, "DoRoll for"), rolls + 3) << LogTail(hostLog);
    // Checked before the kills below, since killing one device would make the other lose its
    // connection and could log just that.
    EXPECT_EQ(LogLines(hostLog, "m_DidDisconnect"), 0) << LogTail(hostLog);
    EXPECT_EQ(LogLines(logs.string() + "-client.log", "m_DidDisconnect"), 0);
    host.Kill();
    client.Kill();
    std::filesystem::remove(hostLog);
    std::filesystem::remove(logs.string() + "-client.log");
}

}  // namespace
