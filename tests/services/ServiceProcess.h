#pragma once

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
    explicit ServiceProcess(std::vector<std::string> command);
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
    // "...: listening on 127.0.0.1:PORT" style lines: the port after `marker`'s ADDR:.
    std::optional<int> WaitForPort(const std::string& marker);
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
    RedisProcess();
    int Port() const { return port_; }
    std::string Uri() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    bool Ready() const { return process_ != nullptr; }
    void Stop() { process_->Stop(); }
    int Pid() const { return process_->Pid(); }
    // Runs redis-cli against it; its output lines.
    std::vector<std::string> Command(const std::vector<std::string>& arguments) const;

private:
    int port_ = 0;
    std::unique_ptr<ServiceProcess> process_;
};

}  // namespace sixdice::testing
