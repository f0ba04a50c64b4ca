/*
 * Calls a slice function repeatedly until it returns true, on a worker thread or inside Poll and
 * Finish on the caller's thread. In Thread mode only the worker runs slices, while Poll reads the
 * done flag and Finish waits for it. In the other modes no work happens between those calls.
 */
#include "platform/core/BackgroundJob.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <thread>
#define SIXDICE_HAS_THREADS 1
#endif

namespace sixdice {

namespace {
// Slices run per Poll for about this long: a sixtieth of a second leaves most of a frame to the game.
constexpr auto SLICE_BUDGET = std::chrono::milliseconds(4);
#ifdef SIXDICE_HAS_THREADS
constexpr unsigned MAX_WORKERS = 8;
#endif
}  // namespace

struct BackgroundJob::Shared {
    Slice slice;
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<bool> done{false};
#ifdef SIXDICE_HAS_THREADS
    std::jthread thread;
#endif
};

BackgroundJob::Mode BackgroundJob::DefaultMode() {
#ifdef SIXDICE_HAS_THREADS
    return Mode::Thread;
#else
    return Mode::Slices;
#endif
}

unsigned BackgroundJob::WorkerThreads() {
#ifdef SIXDICE_HAS_THREADS
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 16 becomes 8.
    return std::clamp(std::thread::hardware_concurrency(), 1U, MAX_WORKERS);
#else
    return 1;
#endif
}

void BackgroundJob::OnWorkers(unsigned threads, const std::function<void()>& work) {
#ifdef SIXDICE_HAS_THREADS
    // The caller is one of the threads, so 4 means 3 helpers. Their destructors join on return,
    // after the caller's own share.
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        helpers.emplace_back(work);
    }
#else
    static_cast<void>(threads);
#endif
    work();
}

BackgroundJob::BackgroundJob(Slice slice, Mode mode) : mode_(mode), shared_(std::make_shared<Shared>()) {
    shared_->slice = std::move(slice);
#ifdef SIXDICE_HAS_THREADS
    if (mode_ == Mode::Thread) {
        // A plain pointer is enough because the destructor joins before Shared goes; an owning one
        // would have the thread keep its own owner alive.
        shared_->thread = std::jthread([shared = shared_.get()](std::stop_token stop) {
            while (!stop.stop_requested() && !shared->slice()) {
            }
            if (!stop.stop_requested()) {
                // Without the lock, the notification could fall between Finish's check of done and
                // its sleep, and be lost.
                const std::lock_guard lock(shared->mutex);
                shared->done = true;
                shared->finished.notify_all();
            }
        });
    }
#else
    if (mode_ == Mode::Thread) {
        mode_ = Mode::Slices;
    }
#endif
}

BackgroundJob::~BackgroundJob() {
#ifdef SIXDICE_HAS_THREADS
    if (shared_->thread.joinable()) {
        shared_->thread.request_stop();
        shared_->thread.join();
    }
#endif
}

bool BackgroundJob::Poll() {
    if (shared_->done || mode_ == Mode::Thread) {
        return shared_->done;
    }
    if (mode_ == Mode::Inline) {
        Finish();
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + SLICE_BUDGET;
    // Time is checked only between slices: with 1.5 ms slices, three run and Poll ends at about
    // 4.5 ms.
    while (!shared_->done && std::chrono::steady_clock::now() < until) {
        shared_->done = shared_->slice();
    }
    return shared_->done;
}

void BackgroundJob::Finish() {
    if (mode_ != Mode::Thread) {
        while (!shared_->done) {
            shared_->done = shared_->slice();
        }
        return;
    }
    std::unique_lock lock(shared_->mutex);
    // The predicate returns at once if the work finished before this call.
    shared_->finished.wait(lock, [this] { return shared_->done.load(); });
}

}  // namespace sixdice
