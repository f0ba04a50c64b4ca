/*
 * Gives on-screen tests an X display by keeping the one in DISPLAY or by forking an Xvfb and
 * waiting for its number on a pipe. A positive server_ marks a child to be stopped, which is how
 * the destructor leaves a display it did not start alone.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace sixdice::render {

namespace {

// Empty PATH entries are skipped, and without PATH only /usr/bin is searched.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

XvfbDisplay::XvfbDisplay() {
    const char* existing = std::getenv("DISPLAY");
    if (existing != nullptr && *existing != '\0') {
        available_ = true;
        return;
    }
    if (!OnPath("Xvfb")) {
        why_ = "no DISPLAY and no Xvfb on PATH (install the xvfb package)";
        return;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        why_ = "cannot make a pipe for Xvfb";
        return;
    }
    server_ = fork();
    if (server_ == 0) {
        close(pipeFds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDERR_FILENO);
            dup2(quiet, STDOUT_FILENO);
        }
        const std::string fd = std::to_string(pipeFds[1]);
        // -displayfd lets the server pick a free display number and tell us which.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit keeps the child from running the test process's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    // The parent must drop its write end, or a server that dies early would never show as end of
    // file.
    close(pipeFds[1]);
    if (server_ < 0) {
        close(pipeFds[0]);
        why_ = "cannot start Xvfb";
        return;
    }
    std::string number;
    pollfd waiting{pipeFds[0], POLLIN, 0};
    // Waits up to 15 s for each byte and stops at the newline: "99\n" becomes display ":99".
    while (poll(&waiting, 1, 15000) > 0) {
        char c = 0;
        if (read(pipeFds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty()) {
        why_ = "Xvfb did not report a display";
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    available_ = true;
}

XvfbDisplay::~XvfbDisplay() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        // Reaps the child so that it does not linger as a zombie.
        waitpid(server_, nullptr, 0);
        unsetenv("DISPLAY");
    }
}

}  // namespace sixdice::render
