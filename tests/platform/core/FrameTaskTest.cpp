/*
 * Drives coroutine tasks through a scene whose clock moves by hand, and checks on which frame each
 * kind of wait lets its task go on. A task starts on the host component, runs at once up to its
 * first wait, and is then resumed from Scene::Tick. The tests read progress from trace entries,
 * flags or counters that the coroutine bodies change between waits. Later tests cover how tasks
 * end: with their component, by being stopped, or by an exception.
 */
#include "platform/core/FrameTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace sixdice {
namespace {

class Host : public Component {};

class FrameTaskTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.Tick();
        }
    }
    // Declaration order matters: the scene is built from the clock and the host from the scene.
    // Each tick adds 0.1 s.
    ManualClock clock{0.1};
    Scene scene{clock, 1};
    Host& host = scene.CreateEntity("host").AddComponent<Host>();
    std::vector<std::string> trace;
};

TEST_F(FrameTaskTest, RunsAtOnceUntilItsFirstWaitThenOneFrameAtATime) {
    // A coroutine lambda reaches its captures through the closure object, so the closure needs a
    // name that outlives the task's last step; a temporary would be gone after the first wait.
    auto task = [&]() -> FrameTask {
        trace.push_back("begin");
        co_await NextFrame();
        trace.push_back("frame");
        co_await NextFrame();
        trace.push_back("end");
    };
    TaskHandle handle = host.StartTask(task());
    EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(1);
    EXPECT_EQ(trace.size(), 2u);
    Frames(1);
    EXPECT_EQ(trace.size(), 3u);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(FrameTaskTest, ScaledWaitsPauseWithTheTimeScaleRealWaitsDoNot) {
    bool scaledDone = false;
    bool realDone = false;
    auto scaledWait = [&]() -> FrameTask {
        co_await WaitForSeconds(0.25);
        scaledDone = true;
    };
    host.StartTask(scaledWait());
    auto realWait = [&]() -> FrameTask {
        co_await WaitForSecondsRealtime(0.25);
        realDone = true;
    };
    host.StartTask(realWait());
    scene.SetTimeScale(0.0f);
    Frames(3);  // 0.3 s of real time
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    scene.SetTimeScale(1.0f);
    // Nothing was counted while the scale was 0, so the wait starts from zero: two frames give 0.2
    // s, short of 0.25, and the third gives 0.3.
    Frames(2);
    EXPECT_FALSE(scaledDone);
    Frames(1);
    EXPECT_TRUE(scaledDone);
}

TEST_F(FrameTaskTest, WaitUntilAndWhileCheckOncePerFrame) {
    bool flag = false;
    int phase = 0;
    auto waitForFlag = [&]() -> FrameTask {
        co_await WaitUntil([&] { return flag; });
        phase = 1;
        co_await WaitWhile([&] { return flag; });
        phase = 2;
    };
    host.StartTask(waitForFlag());
    Frames(3);
    EXPECT_EQ(phase, 0);
    // The change is not seen until the next tick evaluates the predicate. That same tick also
    // enters WaitWhile, which then holds as long as the flag stays true.
    flag = true;
    Frames(1);
    EXPECT_EQ(phase, 1);
    Frames(2);
    EXPECT_EQ(phase, 1);
    flag = false;
    Frames(1);
    EXPECT_EQ(phase, 2);
}

TEST_F(FrameTaskTest, WaitForResumesOnceTheOperationIsDone) {
    struct Request : AsyncOperation {
        bool done = false;
        bool IsDone() const override { return done; }
    } request;
    bool answered = false;
    auto ask = [&]() -> FrameTask {
        co_await WaitFor(request);
        answered = true;
    };
    host.StartTask(ask());
    Frames(2);
    EXPECT_FALSE(answered);
    // Setting the flag resumes nothing by itself; the task finds out in the next tick.
    request.done = true;
    Frames(1);
    EXPECT_TRUE(answered);
}

TEST_F(FrameTaskTest, AwaitingAnotherTaskResumesWhenItEnds) {
    auto child = [&](int frames) -> FrameTask {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
        }
        trace.push_back("child" + std::to_string(frames));
    };
    auto parent = [&]() -> FrameTask {
        co_await child(0);  // ends at once: no frame lost
        trace.push_back("after0");
        co_await child(2);
        trace.push_back("after2");
    };
    host.StartTask(parent());
    EXPECT_EQ(trace, (std::vector<std::string>{"child0", "after0"}));
    // The child's two waits use up both frames. The parent goes on one frame after the child ends,
    // unlike after child(0), which never waited.
    Frames(2);
    EXPECT_EQ(trace.back(), "child2");
    Frames(1);
    EXPECT_EQ(trace.back(), "after2");
}

TEST_F(FrameTaskTest, EndOfFrameRunsAfterPhysicsInTheSameFrame) {
    // The system is added before the task starts, yet the trace order comes from the frame phases:
    // the wait ends after physics within one tick.
    scene.AddSystem(FramePhase::Physics, [&] { trace.push_back("physics"); });
    auto waitForEnd = [&]() -> FrameTask {
        co_await EndOfFrame();
        trace.push_back("eof");
    };
    host.StartTask(waitForEnd());
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"physics", "eof"}));
}

TEST_F(FrameTaskTest, TasksDieWithTheirComponentAndTheirChildrenWithThem) {
    // A local of the coroutine body, so its destructor runs when the coroutine frame is destroyed,
    // even though the body never reaches its end.
    struct Guard {
        bool* flag;
        ~Guard() { *flag = true; }
    };
    bool parentCleaned = false;
    bool childCleaned = false;
    auto child = [&]() -> FrameTask {
        Guard g{&childCleaned};
        co_await WaitForSeconds(100);
    };
    auto parent = [&]() -> FrameTask {
        Guard g{&parentCleaned};
        co_await child();
        trace.push_back("never");
    };
    host.StartTask(parent());
    // An awaited child counts as a task of its own beside its parent.
    EXPECT_EQ(host.RunningTaskCount(), 2u);
    scene.Destroy(host);
    // Destroy takes effect at the end of a frame, so one tick is needed before the guards fire.
    // The 100 s wait is nowhere near over by then.
    Frames(1);
    EXPECT_TRUE(parentCleaned);
    EXPECT_TRUE(childCleaned);
    EXPECT_TRUE(trace.empty());
}

TEST_F(FrameTaskTest, StopFromInsideTheTaskEndsItAtItsNextWait) {
    TaskHandle handle;
    int steps = 0;
    auto stopsItself = [&]() -> FrameTask {
        co_await NextFrame();
        ++steps;
        host.StopAllTasks();
        ++steps;  // the frame is still on the stack: finish this step
        co_await NextFrame();
        ++steps;
    };
    handle = host.StartTask(stopsItself());
    // Frame 1 takes steps to 2 and reaches the second wait; frames 2 and 3 find nothing to resume,
    // so the third increment is never reached.
    Frames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(FrameTaskTest, AnErrorInsideATaskIsLoggedAndEndsOnlyThatTask) {
    LogCapture log;
    bool otherRan = false;
    auto failing = [&]() -> FrameTask {
        co_await NextFrame();
        throw std::runtime_error("Count of dice not in run is too high!");
    };
    host.StartTask(failing());
    auto healthy = [&]() -> FrameTask {
        co_await NextFrame();
        co_await NextFrame();
        otherRan = true;
    };
    host.StartTask(healthy());
    // The throw comes in frame 1 and must not leave Tick; the healthy task needs frame 2 to
    // finish, which shows the scene still runs its tasks.
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Count of dice not in run is too high!"));
    EXPECT_TRUE(otherRan);
}

}  // namespace
}  // namespace sixdice
