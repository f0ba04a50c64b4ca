#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace sixdice::services {

// A failure that may repeat thousands of times a second (a store gone away) is written at most once a
// second, with how many there were, each as one whole line that no other thread's output can split.
class FailureLog {
public:
    explicit FailureLog(std::string program) : program_(std::move(program)) {}

    void Report(std::string_view what);
    // Writes what was held back once its second is over; called every second or so.
    void Flush();

private:
    const std::string program_;
    std::mutex mutex_;
    void Write(std::int64_t nowMs);

    std::int64_t lastWrittenMs_ = -1;
    long unwritten_ = 0;
    std::string last_;
};

}  // namespace sixdice::services
