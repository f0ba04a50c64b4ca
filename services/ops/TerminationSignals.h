#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace sixdice::services {

// SIGTERM and SIGINT, taken by a thread of their own with sigwait: the first one calls the handler, later
// ones are only counted. Made before any other thread, so that every thread blocks both and no signal can
// kill the process while it winds down.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // `handler(signal)` runs on the signals' thread.
    void OnFirst(std::function<void(int)> handler);

private:
    std::thread waiter_;
    std::atomic<bool> ending_{false};
};

}  // namespace sixdice::services
