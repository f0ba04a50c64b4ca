/*
 * Starts a program with posix_spawn and lets a test follow it in two ways: lines from its stdout
 * through a pipe, and text in the log file that takes its stderr. ReadLine and WaitForLog poll
 * against a deadline, and Wait collects the exit code without blocking in the kernel. That code is
 * stored once and shared: it tells Kill, WaitForLog and later Waits that the process is gone. The
 * destructor kills and reaps whatever still runs.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sixdice::testing {

using Seconds = std::chrono::duration<double>;

// A program started by a test, its stdout on a pipe and its stderr in `logPath`; killed when the test
// lets it go.
class ChildProcess {
public:
    ChildProcess(const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& logPath = "/dev/null")
        : logPath_(logPath) {
        int pipeEnds[2];
        // With no pipe, nothing is spawned: pid_ and out_ stay -1 and Started() is false.
        if (pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        // Owns the strings argv points into, so it must be complete before the pointers are taken
        // and must outlive the spawn. The program's own path goes first, as argv[0].
        std::vector<std::string> all{binary};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            // A failed spawn may leave pid_ unspecified, and Started, Kill and Wait all rely on
            // its sign.
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end, or ReadLine would never see end of file
        // after the child exits.
        close(pipeEnds[1]);
        out_ = pipeEnds[0];
    }
    ~ChildProcess() {
        Kill();
        // Reaps the killed child so that it does not stay behind as a zombie.
        Wait(Seconds(10));
        if (out_ >= 0) {
            close(out_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Kill() {
        // Both checks matter: kill with -1 would signal every process it may reach, and the number
        // of a reaped child can already belong to another process.
        if (pid_ > 0 && !exitCode_) {
            kill(pid_, SIGKILL);
        }
    }

    // The first whole line of output, or nothing when none came in time.
    std::optional<std::string> ReadLine(Seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // The buffer is searched before the clock, so a line already read is returned even
            // with a zero timeout. If one read brings "a\nb\n", this call returns "a" and the next
            // gets "b" without polling.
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
                // A timeout or an interrupted poll goes round again, where the remaining time
                // decides.
                continue;
            }
            char chunk[512];
            const ssize_t got = read(out_, chunk, sizeof chunk);
            // End of file or a read error; an unfinished last line stays in buffer_ and is not
            // returned.
            if (got <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // The first line of the log that contains `text`, once it is there; nothing when it did not come in
    // time or the process ended without it.
    std::optional<std::string> WaitForLog(const std::string& text, Seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // Opened afresh and read from the top each round, so a repeated call finds the same
            // first match again.
            std::ifstream log(logPath_);
            for (std::string line; std::getline(log, line);) {
                if (line.find(text) != std::string::npos) {
                    return line;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline || Wait(Seconds(0))) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Looks at least once, even with a zero timeout, which makes Wait(Seconds(0)) a plain check
    // for an ended process. Returns nothing while the child runs or if it never started.
    std::optional<int> Wait(Seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            int status = 0;
            if (pid_ <= 0 || exitCode_) {
                break;
            }
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // A normal exit with 3 gives 3; a child ended by SIGKILL, signal 9, gives 128 + 9
                // = 137.
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return exitCode_;
    }

private:
    std::string logPath_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::optional<int> exitCode_;
};

}  // namespace sixdice::testing
