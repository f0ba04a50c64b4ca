#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/FreeUdpPort.h"

extern char** environ;

namespace {

using sixdice::testing::FreeUdpPort;
using sixdice::testing::WaitForUdpListener;
using Seconds = std::chrono::duration<double>;

// One sixdice-netplay process with its stdout on a pipe and its log in `logPath`; killed when the
// test lets it go.
class NetplayProcess {
public:
    explicit NetplayProcess(const std::vector<std::string>& arguments,
                            const std::string& logPath = "/dev/null") {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::vector<std::string> all{SIXDICE_NETPLAY_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SIXDICE_NETPLAY_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        out_ = pipeEnds[0];
    }
    ~NetplayProcess() {
        Kill();
        Wait(Seconds(10));
        if (out_ >= 0) {
            close(out_);
        }
    }
    NetplayProcess(const NetplayProcess&) = delete;
    NetplayProcess& operator=(const NetplayProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Kill() {
        if (pid_ > 0 && !exitCode_) {
            kill(pid_, SIGKILL);
        }
    }

    // The first whole line of output, or nothing when none came in time.
    std::optional<std::string> ReadLine(Seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            pollfd wanted{out_, POLLIN, 0};
            if (poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[512];
            const ssize_t got = read(out_, chunk, sizeof chunk);
            if (got <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    std::optional<int> Wait(Seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0 && !exitCode_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::optional<int> exitCode_;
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
    ASSERT_TRUE(WaitForUdpListener(hostPort, std::chrono::seconds(60)));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port},
                          logs.string() + "-client.log");
    ASSERT_TRUE(client.Started());

    const std::optional<std::string> hostLine = host.ReadLine(WHOLE_GAME_LIMIT);
    const std::optional<std::string> clientLine = client.ReadLine(Seconds(30));
    const std::string processLogs =
        LogTail(logs.string() + "-host.log") + LogTail(logs.string() + "-client.log");
    ASSERT_TRUE(hostLine.has_value()) << processLogs;
    ASSERT_TRUE(clientLine.has_value())
        << "client ended with " << client.Wait(Seconds(10)).value_or(-1) << "\n"
        << processLogs;
    std::filesystem::remove(logs.string() + "-host.log");
    std::filesystem::remove(logs.string() + "-client.log");
    const auto hostResult = nlohmann::json::parse(*hostLine);
    const auto clientResult = nlohmann::json::parse(*clientLine);
    ASSERT_TRUE(hostResult.contains("winner")) << *hostLine;
    ASSERT_TRUE(clientResult.contains("winner")) << *clientLine;
    for (const char* key : {"winner", "playerBanked", "opponentBanked"}) {
        EXPECT_EQ(hostResult[key], clientResult[key]) << key;
    }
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
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"disconnected", true}}));
    EXPECT_EQ(host.Wait(Seconds(10)), 3);
    std::filesystem::remove(hostLog);
}

TEST(NetplayProcesses, AClientWithNoHostReportsAFailedConnect) {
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
    ASSERT_TRUE(WaitForLogLine(hostLog, "DoRoll for", Seconds(60)));
    host.Kill();

    const std::optional<std::string> line = client.ReadLine(Seconds(60));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"disconnected", true}}));
    EXPECT_EQ(client.Wait(Seconds(10)), 3);
    std::filesystem::remove(hostLog);
}

}  // namespace
