#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sixdice::testing {

// A program the test starts and stops itself, with its output read line by line.
class ServiceProcess {
public:
    // `environment`: NAME=VALUE entries added to the test's own.
    explicit ServiceProcess(std::vector<std::string> command, std::vector<std::string> environment = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // The first output line containing `text` (seen before or arriving within `wait`); nothing when the
    // process ends or the wait runs out first.
    // `from`: the number of lines to pass over (see LineCount).
    std::optional<std::string> WaitForLine(const std::string& text,
                                           std::chrono::milliseconds wait = std::chrono::seconds(20),
                                           std::size_t from = 0);
    std::size_t LineCount() const;
    // The first JSON log line of `event` whose text also holds `alsoHolding`, parsed.
    std::optional<nlohmann::json> WaitForEvent(const std::string& event, const std::string& alsoHolding = "",
                                               std::chrono::milliseconds wait = std::chrono::seconds(20),
                                               std::size_t from = 0);
    // The port of the "ADDR:PORT" in `field` of the first `event` line (the start's "listening").
    std::optional<int> WaitForPort(const std::string& event, const std::string& field);
    // SIGTERM, then waits; the exit status, or -1 when it had to be killed.
    int Stop();
    int Pid() const { return pid_; }
    std::string Output() const;

private:
    void ReadOutput(int fd);

    int pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool ended_ = false;
    std::optional<int> status_;
};

// A free loopback TCP port at the moment of asking (for programs that cannot be given port 0).
int FreeTcpPort();

// A private redis-server on a free loopback port, persistence off.
class RedisProcess {
public:
    // `extraArguments`: more of redis-server's own settings (a password).
    explicit RedisProcess(std::vector<std::string> extraArguments = {});
    int Port() const { return port_; }
    std::string Uri() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    bool Ready() const { return process_ != nullptr; }
    void Stop() { process_->Stop(); }
    // A new, empty redis-server on the same port (as after a crash); false when it did not come up.
    bool Restart();
    int Pid() const { return process_->Pid(); }
    // Runs redis-cli against it; its output lines.
    std::vector<std::string> Command(const std::vector<std::string>& arguments) const;

private:
    int port_ = 0;
    std::vector<std::string> extraArguments_;
    std::unique_ptr<ServiceProcess> process_;
};

}  // namespace sixdice::testing
