/*
 * Counts failures under one lock and prints them as whole lines to stderr. Report writes when a
 * second has passed since the last line and otherwise only adds to the count; Flush writes later
 * what is left over.
 */
#include "matchmaker/FailureLog.h"

#include <chrono>
#include <cstdio>

namespace sixdice::services {

namespace {

// A steady clock, so that setting the system's time cannot stretch or cut the second.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void FailureLog::Report(std::string_view what) {
    const std::int64_t now = SteadyMs();
    std::lock_guard lock(mutex_);
    ++unwritten_;
    last_ = what;
    if (lastWrittenMs_ < 0 || now - lastWrittenMs_ >= 1000) {
        Write(now);
    }
}

void FailureLog::Flush() {
    const std::int64_t now = SteadyMs();
    std::lock_guard lock(mutex_);
    // Report writes the first failure at once, so a count above zero means that lastWrittenMs_ has
    // been set.
    if (unwritten_ > 0 && now - lastWrittenMs_ >= 1000) {
        Write(now);
    }
}

void FailureLog::Write(std::int64_t nowMs) {
    const std::string line = program_ + ": " + last_ + " (" + std::to_string(unwritten_) +
                             (unwritten_ == 1 ? " store failure" : " store failures") +
                             " since the last such line)\n";
    // Unbuffered stderr: one write for the whole line, under the lock so that lines keep their order.
    std::fwrite(line.data(), 1, line.size(), stderr);
    lastWrittenMs_ = nowMs;
    unwritten_ = 0;
}

}  // namespace sixdice::services
