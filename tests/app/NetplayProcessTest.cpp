#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using Seconds = std::chrono::duration<double>;

// One sixdice-netplay process with its stdout on a pipe; killed when the test lets it go.
class NetplayProcess {
public:
    explicit NetplayProcess(const std::vector<std::string>& arguments) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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

// A UDP port nobody holds at the moment of asking.
int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

constexpr Seconds WHOLE_GAME_LIMIT{600.0};

TEST(NetplayProcesses, TwoProcessesOnLoopbackPlayAWholeGameAndAgreeOnTheResult) {
    const std::string port = std::to_string(FreeUdpPort());
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port});
    ASSERT_TRUE(host.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port});
    ASSERT_TRUE(client.Started());

    const std::optional<std::string> hostLine = host.ReadLine(WHOLE_GAME_LIMIT);
    const std::optional<std::string> clientLine = client.ReadLine(Seconds(30));
    ASSERT_TRUE(hostLine.has_value());
    ASSERT_TRUE(clientLine.has_value());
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

TEST(NetplayProcesses, TheHostSurvivesAKilledClientAndReportsTheLostConnection) {
    const std::string port = std::to_string(FreeUdpPort());
    NetplayProcess host({"--headless", "--autoplay", "--host", "--port", port});
    ASSERT_TRUE(host.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    NetplayProcess client({"--headless", "--autoplay", "--connect", "127.0.0.1:" + port});
    ASSERT_TRUE(client.Started());
    // Long enough for the game to be set up and the first throws to fly.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    client.Kill();

    const std::optional<std::string> line = host.ReadLine(Seconds(30));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"disconnected", true}}));
    EXPECT_EQ(host.Wait(Seconds(10)), 3);
}

TEST(NetplayProcesses, AClientWithNoHostGivesUpAsDisconnected) {
    NetplayProcess client({"--connect", "127.0.0.1:" + std::to_string(FreeUdpPort())});
    ASSERT_TRUE(client.Started());
    const std::optional<std::string> line = client.ReadLine(Seconds(60));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(nlohmann::json::parse(*line), nlohmann::json({{"disconnected", true}}));
    EXPECT_EQ(client.Wait(Seconds(10)), 3);
}

}  // namespace
