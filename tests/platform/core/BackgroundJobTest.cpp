/*
 * Runs BackgroundJob in its three modes with callables that return true once the work is done, and
 * checks which thread runs them, how much one Poll does and when they stop. Counters that a worker
 * thread may touch are atomic, while the Slices test gets by with a plain int because its slices
 * run inside Poll on the test's own thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/BackgroundJob.h"

namespace sixdice {
namespace {

using Mode = BackgroundJob::Mode;

TEST(BackgroundJobTest, RunsEverySliceToTheEndInEveryMode) {
    for (const Mode mode : {Mode::Thread, Mode::Slices, Mode::Inline}) {
        std::atomic<int> slices{0};
        std::atomic<bool> offMainThread{false};
        const std::thread::id main = std::this_thread::get_id();
        BackgroundJob job(
            [&] {
                offMainThread = offMainThread || std::this_thread::get_id() != main;
                // True on the 500th call. One slice too many would leave the counter at 501 and
                // fail the check after Finish.
                return ++slices == 500;
            },
            mode);
        if (mode == Mode::Inline) {
            EXPECT_TRUE(job.Poll()) << "a manual clock's frame waits for all of it";
        }
        job.Finish();
        EXPECT_TRUE(job.Poll());
        EXPECT_EQ(slices, 500);
        EXPECT_EQ(offMainThread, mode == Mode::Thread) << static_cast<int>(mode);
    }
}

// A frame's Poll runs slices for a few milliseconds only: a slice that takes longer is the only one.
TEST(BackgroundJobTest, InSlicesEachPollRunsABoundedShareOnTheCaller) {
    int slices = 0;
    BackgroundJob job(
        [&] {
            // Six milliseconds is more than one poll's share, so the three slices need three
            // polls: false, false, then true.
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
            return ++slices == 3;
        },
        Mode::Slices);
    EXPECT_EQ(slices, 0) << "nothing runs before the first poll";
    EXPECT_FALSE(job.Poll());
    EXPECT_EQ(slices, 1);
    EXPECT_FALSE(job.Poll());
    EXPECT_TRUE(job.Poll());
    EXPECT_TRUE(job.Poll());
    EXPECT_EQ(slices, 3) << "a finished job runs no more slices";
}

TEST(BackgroundJobTest, AJobThatNeverEndsStopsWhenItGoes) {
    std::atomic<int> slices{0};
    {
        // The count never gets below zero, so this job cannot finish by itself and only its
        // destructor at the end of the scope can stop it.
        BackgroundJob job([&] { return ++slices < 0; }, Mode::Thread);
        while (slices < 10) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(job.Poll());
    }
    const int afterStop = slices;
    // Gives a thread that outlived the job time to raise the counter and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(slices, afterStop);
}

TEST(BackgroundJobTest, WorkersRunTheWorkOnAsManyThreadsAtOnce) {
    for (const unsigned threads : {1U, 3U}) {
        std::mutex mutex;
        std::set<std::thread::id> seen;
        BackgroundJob::OnWorkers(threads, [&] {
            // The callable runs on several threads at once, and the set is not safe to change
            // without the lock.
            const std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(seen.size(), threads);
        EXPECT_TRUE(seen.contains(std::this_thread::get_id())) << "the caller is one of them";
    }
}

}  // namespace
}  // namespace sixdice
