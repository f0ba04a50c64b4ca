#include "matchmaker/FailureLog.h"

#include <chrono>
#include <cstdio>

namespace sixdice::services {

void FailureLog::Report(std::string_view what) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::string line;
    {
        std::lock_guard lock(mutex_);
        ++unwritten_;
        if (lastWrittenMs_ >= 0 && now - lastWrittenMs_ < 1000) {
            return;
        }
        line = program_ + ": " + std::string(what) + " (" + std::to_string(unwritten_) +
               (unwritten_ == 1 ? " store failure" : " store failures") + " since the last such line)\n";
        lastWrittenMs_ = now;
        unwritten_ = 0;
    }
    // Unbuffered stderr: one write for the whole line.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sixdice::services
