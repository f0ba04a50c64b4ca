/*
 * Starts child programs with posix_spawn, gathers their output as lines and lets a test wait for a
 * line or a JSON event. A reader thread per process appends to lines_ and sets ended_ under
 * mutex_, then signals changed_; the waiting and reading methods take the same lock. WaitForPort
 * builds on WaitForEvent, which builds on WaitForLine. Stop signals and reaps the child but does
 * not wait for the reader, so a caller that needs the full output first waits for its end. The
 * Redis helpers run both the server and each redis-cli command through this class.
 */
#include "services/ServiceProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace sixdice::testing {

ServiceProcess::ServiceProcess(std::vector<std::string> command, std::vector<std::string> environment) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of other programs started meanwhile. A stray copy of the
    // write end there would keep the reader from seeing the end of the output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so the child keeps stdout and
    // stderr while the original descriptors close. Both go into one pipe, so lines_ mixes the two
    // streams.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    // argv and envp hold pointers into `command`, `environment` and environ, and each list must
    // end with a null pointer.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        envp.push_back(*variable);
    }
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    // posix_spawn does not search PATH, so the first word must be a path to the program. It
    // returns the error number itself, which is why strerror gets `failed` and not errno.
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or read would never report the end of the output after the
    // child exits.
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(failed));
    }
    // From here the thread owns the read end, and ReadOutput closes it.
    reader_ = std::thread([this, fd = pipeFds[0]] { ReadOutput(fd); });
}

ServiceProcess::~ServiceProcess() {
    // Stopping comes before joining: the reader leaves its loop only when the pipe's write side is
    // closed, which normally happens as the child ends.
    Stop();
    if (reader_.joinable()) {
        reader_.join();
    }
}

void ServiceProcess::ReadOutput(int fd) {
    std::string pending;
    char buffer[4096];
    while (true) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t newline;
        // One read may bring several lines or part of one. With "a\nb\nc" in `pending`, "a" and
        // "b" are stored and "c" waits for the next read.
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
            changed_.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(mutex_);
    // A last line without a newline still counts as a line. It is stored before ended_ is set, so
    // a waiter that sees the end also finds it.
    if (!pending.empty()) {
        lines_.push_back(pending);
    }
    ended_ = true;
    changed_.notify_all();
}

std::optional<std::string> ServiceProcess::WaitForLine(const std::string& text,
                                                       std::chrono::milliseconds wait, std::size_t from) {
    std::unique_lock lock(mutex_);
    // lines_ only grows, so after each wake-up the search goes on where it stopped instead of
    // starting over.
    std::size_t checked = from;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        for (; checked < lines_.size(); ++checked) {
            if (lines_[checked].find(text) != std::string::npos) {
                return lines_[checked];
            }
        }
        // wait_until releases the lock while it waits, so lines may have arrived by the time it
        // reports a timeout. The second search catches those before giving up.
        if (ended_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            for (; checked < lines_.size(); ++checked) {
                if (lines_[checked].find(text) != std::string::npos) {
                    return lines_[checked];
                }
            }
            return std::nullopt;
        }
    }
}

std::optional<nlohmann::json> ServiceProcess::WaitForEvent(const std::string& event,
                                                           const std::string& alsoHolding,
                                                           std::chrono::milliseconds wait, std::size_t from) {
    // The closing quote keeps an event from matching a longer name that starts the same way. The
    // text must appear without spaces around the colon.
    const std::string marker = "\"event\":\"" + event + "\"";
    // One deadline covers all rounds, so lines that are passed over do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped at zero: even with no time left, the lines already stored are searched.
        const auto line = WaitForLine(marker, std::max(left, std::chrono::milliseconds(0)), from);
        if (!line) {
            return std::nullopt;
        }
        // Lines before the one found hold no match: look on after it.
        std::size_t index = from;
        {
            std::lock_guard lock(mutex_);
            for (; index < lines_.size() && lines_[index] != *line; ++index) {
            }
        }
        from = index + 1;
        if (line->find(alsoHolding) == std::string::npos) {
            continue;
        }
        // With exceptions turned off, a line that is not valid JSON gives a discarded value, and
        // the search moves on to the next line.
        auto parsed = nlohmann::json::parse(*line, nullptr, false);
        if (!parsed.is_discarded()) {
            return parsed;
        }
    }
}

std::optional<int> ServiceProcess::WaitForPort(const std::string& event, const std::string& field) {
    const auto line = WaitForEvent(event);
    if (!line || !line->contains(field) || !(*line)[field].is_string()) {
        return std::nullopt;
    }
    const std::string address = (*line)[field];
    // The last colon is the one before the port, so an address with colons of its own works too:
    // "[::1]:8080" gives 8080.
    const std::size_t colon = address.rfind(':');
    return colon == std::string::npos ? std::nullopt
                                      : std::optional<int>(std::stoi(address.substr(colon + 1)));
}

int ServiceProcess::Stop() {
    // The child is reaped just once. Later calls, the destructor's included, return the stored
    // status and send no signal to a pid that may since belong to another process.
    if (status_) {
        return *status_;
    }
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    // 200 polls of 25 ms give the child about five seconds to end after SIGTERM. An end by signal
    // counts as -1, like a forced kill.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return *status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    status_ = -1;
    return -1;
}

std::size_t ServiceProcess::LineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::string ServiceProcess::Output() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string& line : lines_) {
        all += line + '\n';
    }
    return all;
}

int FreeTcpPort() {
    // Binding to port 0, left by the zeroed address, makes the kernel choose a port, and
    // getsockname reads it back. Closing the socket frees the port again, so it is not reserved
    // for the caller. Returns 0 on failure.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool named = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return named ? ntohs(address.sin_port) : 0;
}

namespace {

// Returns null when the ready line does not come within WaitForLine's default wait or redis-server
// ends first; the process object is then destroyed, which stops the child. Without daemonizing,
// the server stays the direct child, so its pid and output remain the ones held here.
std::unique_ptr<ServiceProcess> StartRedis(int port, const std::vector<std::string>& extraArguments) {
    std::vector<std::string> command = {
        "/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
        "--appendonly",          "no",     "--daemonize",        "no"};
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    auto process = std::make_unique<ServiceProcess>(command);
    if (!process->WaitForLine("Ready to accept connections")) {
        return nullptr;
    }
    return process;
}

}  // namespace

RedisProcess::RedisProcess(std::vector<std::string> extraArguments)
    : extraArguments_(std::move(extraArguments)) {
    // Another program may take the port between asking and binding: try a few.
    for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
        // Each attempt asks for a new port. If all five fail, process_ stays null and Ready() is
        // false; the methods that use process_ must not be called then.
        port_ = FreeTcpPort();
        process_ = StartRedis(port_, extraArguments_);
    }
}

bool RedisProcess::Restart() {
    // The old server must be gone first, as the new one binds the same port. If the new one does
    // not start, process_ keeps the stopped process.
    process_->Stop();
    auto restarted = StartRedis(port_, extraArguments_);
    if (!restarted) {
        return false;
    }
    process_ = std::move(restarted);
    return true;
}

std::vector<std::string> RedisProcess::Command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"/usr/bin/redis-cli", "-p", std::to_string(port_)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ServiceProcess cli(command);
    cli.WaitForLine("\n");  // no line holds one: returns once redis-cli has ended
    // Output() ends each line with '\n', so the last line is pushed as well. Carriage returns are
    // dropped, and redis-cli's error output is among the lines.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : cli.Output()) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

}  // namespace sixdice::testing
