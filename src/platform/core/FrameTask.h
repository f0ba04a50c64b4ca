#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sixdice {

class Component;
class TaskScheduler;

// What a suspended task is waiting for. The scheduler checks it once per frame, never in the frame
// the task suspended in, so a loop of NextFrame() waits advances exactly one frame per turn.
struct TaskWait {
    enum class Kind { NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, While, Task };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;   // wanted duration, for the two seconds kinds
    double deadline = 0.0;  // filled by the scheduler when the task suspends
    std::function<bool()> predicate;
    std::uint64_t childId = 0;  // for Kind::Task
    std::uint64_t frame = 0;    // frame the task suspended in
};

// A routine that runs across frames, owned by the component that started it and stopped with it.
// Tasks are lazy: nothing runs until the scheduler starts them (StartTask, or co_await from another task).
// Trap: a coroutine lambda keeps its captures in the closure, so the closure must outlive the task;
// write tasks as member functions, or keep the lambda in a named variable.
class FrameTask {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;
        std::uint64_t id = 0;
        TaskWait wait;

        FrameTask get_return_object() {
            return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask() = default;
    explicit FrameTask(Handle handle) : handle_(handle) {}
    FrameTask(FrameTask&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    FrameTask& operator=(FrameTask&& other) noexcept;
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;
    ~FrameTask();

    bool Valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine to the scheduler, which then owns its frame.
    Handle Release() { return std::exchange(handle_, nullptr); }

    // co_await on a task runs it as a child of the awaiting task and resumes when it ends.
    struct ChildAwaiter {
        FrameTask& child;
        bool await_ready() const noexcept { return !child.Valid(); }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() & { return ChildAwaiter{*this}; }
    ChildAwaiter operator co_await() && { return ChildAwaiter{*this}; }

private:
    Handle handle_;
};

// The awaitables a task suspends on.
struct WaitAwaiter {
    TaskWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle handle);
    void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter EndOfFrame();
WaitAwaiter WaitForSeconds(double seconds);  // scaled game time
WaitAwaiter WaitForSecondsRealtime(double seconds);
WaitAwaiter WaitUntil(std::function<bool()> predicate);
WaitAwaiter WaitWhile(std::function<bool()> predicate);

// Work that finishes outside the task, such as a web request; a task waits for it with WaitFor.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

// The operation must outlive the wait.
WaitAwaiter WaitFor(const AsyncOperation& operation);

// A running task as seen by whoever started it.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskScheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}
    bool IsRunning() const;
    void Stop();
    std::uint64_t Id() const { return id_; }

private:
    TaskScheduler* scheduler_ = nullptr;
    std::uint64_t id_ = 0;
};

// Runs the tasks of one scene. Times are the scene's scaled and real clocks in seconds.
class TaskScheduler {
public:
    struct Times {
        double scaled = 0.0;
        double real = 0.0;
        std::uint64_t frame = 0;
    };

    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    // Runs the task at once until its first wait. Returns an empty handle for an empty task.
    TaskHandle Start(const Component* owner, FrameTask task, std::string name = {});
    void SetTimes(const Times& times) { times_ = times; }
    const Times& CurrentTimes() const { return times_; }

    // Resumes every task whose wait (other than end of frame) is over.
    void ResumeDue();
    // Resumes tasks waiting for the end of the frame.
    void ResumeEndOfFrame();

    bool IsRunning(std::uint64_t id) const;
    void Stop(std::uint64_t id);
    void StopAll(const Component* owner);
    size_t RunningCount(const Component* owner) const;
    size_t RunningCount() const;

private:
    friend struct FrameTask::ChildAwaiter;
    friend struct WaitAwaiter;

    struct Record {
        std::uint64_t id = 0;
        std::uint64_t parentId = 0;
        const Component* owner = nullptr;
        std::string name;
        FrameTask::Handle handle;
        bool running = false;  // inside resume() right now
        bool stopRequested = false;
        bool done = false;
    };

    std::uint64_t Launch(const Component* owner, FrameTask::Handle handle, std::uint64_t parentId,
                         std::string name);
    void Resume(Record& record);
    bool IsDue(const Record& record) const;
    Record* Find(std::uint64_t id);
    const Record* Find(std::uint64_t id) const;
    void Finish(Record& record);
    void Sweep();

    std::vector<std::unique_ptr<Record>> records_;
    std::uint64_t lastId_ = 0;
    Times times_;
};

}  // namespace sixdice
