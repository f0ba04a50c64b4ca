/*
 * Blocks SIGTERM and SIGINT in the constructing thread, whose mask later threads inherit, so that
 * both stay pending until the waiter's sigwait takes them.
 */
#include "ops/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>

namespace sixdice::services {

namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TerminationSignals::OnFirst(std::function<void(int)> handler) {
    waiter_ = std::thread([this, handler = std::move(handler)] {
        const sigset_t set = TerminationSet();
        bool handled = false;
        while (true) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) {
                continue;
            }
            if (ending_.load()) {
                return;
            }
            if (!handled) {
                handled = true;
                handler(signal);
            }
        }
    });
}

TerminationSignals::~TerminationSignals() {
    if (waiter_.joinable()) {
        // ending_ is set before the signal is sent, so the waiter, woken from sigwait, returns
        // instead of calling the handler; without a signal, join could wait forever.
        ending_ = true;
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
    }
}

}  // namespace sixdice::services
