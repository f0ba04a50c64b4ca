#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace sixdice {

// Work the frame waits for without blocking on it. Where the program has threads it runs on a thread of
// its own; a build without threads (the browser) runs it in slices on the main thread, a few
// milliseconds per Poll, so the frame loop keeps going either way. The only place that decides which.
class BackgroundJob {
public:
    // Inline: each Poll runs the whole work, for programs on a manual clock (tests, the simulator), whose
    // frames must not depend on how fast the machine solves.
    enum class Mode { Thread, Slices, Inline };
    // Does a bounded piece of the work; true once all of it is done. Called on one thread at a time.
    using Slice = std::function<bool()>;

    static Mode DefaultMode();
    // Threads the work itself may spread over: 1 where the program has none to spare.
    static unsigned WorkerThreads();
    // Runs `work` on `threads` threads at once, the caller's among them, and returns when every one has
    // returned; `work` shares its items out itself. Without threads it runs once, on the caller.
    static void OnWorkers(unsigned threads, const std::function<void()>& work);

    explicit BackgroundJob(Slice slice, Mode mode = DefaultMode());
    // Stops after the slice that is running; the work is left unfinished.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // True once the work is done; in slices, runs some of it first.
    bool Poll();
    // Blocks until the work is done (in slices: runs all the rest now).
    void Finish();
    Mode GetMode() const { return mode_; }

private:
    struct Shared;
    Mode mode_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace sixdice
