/*
 * Runs coroutines across frames. Start and co_await on a task both go through Launch, which stores
 * the handle in a record and resumes it at once until its first wait. The awaiters leave a
 * TaskWait in the coroutine's promise, and ResumeDue or ResumeEndOfFrame later tests it and
 * resumes the task. SetTimes has to advance the frame number before ResumeDue, since a wait is not
 * over in the frame it began. Finished records stay in the list until Sweep, so indexes and
 * references hold while tasks stop one another.
 */
#include "platform/core/FrameTask.h"

#include <exception>
#include <stdexcept>

#include "platform/core/Log.h"

namespace sixdice {

// Rethrows the current exception to reach its text. Returning normally takes the coroutine to its
// final suspend, so the task counts as done and a parent awaiting it carries on.
void FrameTask::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Task stopped by an error: ") + e.what());
    } catch (...) {
        Log::Error("Task stopped by an unknown error");
    }
}

FrameTask& FrameTask::operator=(FrameTask&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

FrameTask::~FrameTask() {
    // Only a task that was never released still has a handle here; a launched frame belongs to the
    // scheduler.
    if (handle_) {
        handle_.destroy();
    }
}

bool FrameTask::ChildAwaiter::await_suspend(Handle parent) {
    TaskScheduler* scheduler = parent.promise().scheduler;
    const TaskScheduler::Record* parentRecord = scheduler->Find(parent.promise().id);
    // The child takes over the parent's owner, so StopAll for that owner reaches it too. The
    // parent is still marked running during this call, so a child that stops it only leaves a
    // request and the parent's frame stays valid.
    const std::uint64_t childId = scheduler->Launch(parentRecord ? parentRecord->owner : nullptr,
                                                    child.Release(), parent.promise().id, {});
    if (!scheduler->IsRunning(childId)) {
        return false;  // finished without waiting: carry on in the same frame
    }
    TaskWait wait;
    wait.kind = TaskWait::Kind::Task;
    wait.childId = childId;
    wait.frame = scheduler->CurrentTimes().frame;
    parent.promise().wait = std::move(wait);
    return true;
}

void WaitAwaiter::await_suspend(FrameTask::Handle handle) {
    const TaskScheduler::Times& times = handle.promise().scheduler->CurrentTimes();
    // Marks the frame the wait began in, which IsDue compares with the current one.
    wait.frame = times.frame;
    if (wait.kind == TaskWait::Kind::ScaledSeconds) {
        // At scaled time 12.0 a wait of 0.5 seconds gets the deadline 12.5 and ends in the first
        // later frame whose time is at or past it.
        wait.deadline = times.scaled + wait.seconds;
    } else if (wait.kind == TaskWait::Kind::RealSeconds) {
        wait.deadline = times.real + wait.seconds;
    }
    handle.promise().wait = std::move(wait);
}

namespace {
// Leaves deadline and frame unset: await_suspend fills them, so a duration counts from the
// co_await and not from the call that made the awaiter.
WaitAwaiter MakeWait(TaskWait::Kind kind, double seconds = 0.0, std::function<bool()> predicate = {}) {
    TaskWait wait;
    wait.kind = kind;
    wait.seconds = seconds;
    wait.predicate = std::move(predicate);
    return WaitAwaiter{std::move(wait)};
}
}  // namespace

WaitAwaiter NextFrame() {
    return MakeWait(TaskWait::Kind::NextFrame);
}
WaitAwaiter EndOfFrame() {
    return MakeWait(TaskWait::Kind::EndOfFrame);
}
WaitAwaiter WaitForSeconds(double seconds) {
    return MakeWait(TaskWait::Kind::ScaledSeconds, seconds);
}
WaitAwaiter WaitForSecondsRealtime(double seconds) {
    return MakeWait(TaskWait::Kind::RealSeconds, seconds);
}
WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return MakeWait(TaskWait::Kind::Until, 0.0, std::move(predicate));
}
WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return MakeWait(TaskWait::Kind::While, 0.0, std::move(predicate));
}

WaitAwaiter WaitFor(const AsyncOperation& operation) {
    return MakeWait(TaskWait::Kind::Until, 0.0, [&operation] { return operation.IsDone(); });
}

bool TaskHandle::IsRunning() const {
    return scheduler_ != nullptr && scheduler_->IsRunning(id_);
}

void TaskHandle::Stop() {
    if (scheduler_ != nullptr) {
        scheduler_->Stop(id_);
    }
}

TaskScheduler::~TaskScheduler() {
    for (auto& record : records_) {
        // Finished records have a null handle, as Finish has already destroyed their frames.
        if (record->handle) {
            record->handle.destroy();
        }
    }
}

TaskHandle TaskScheduler::Start(const Component* owner, FrameTask task, std::string name) {
    if (!task.Valid()) {
        return {};
    }
    // The task may already have ended when Launch returns; the handle then simply reports that it
    // is not running.
    const std::uint64_t id = Launch(owner, task.Release(), 0, std::move(name));
    return TaskHandle(this, id);
}

std::uint64_t TaskScheduler::Launch(const Component* owner, FrameTask::Handle handle, std::uint64_t parentId,
                                    std::string name) {
    auto record = std::make_unique<Record>();
    // Ids start at 1, which leaves 0 free to mean no parent.
    record->id = ++lastId_;
    record->parentId = parentId;
    record->owner = owner;
    record->name = std::move(name);
    record->handle = handle;
    // Must be set before Resume, because the awaiters reach the scheduler through the promise at
    // the first wait.
    handle.promise().scheduler = this;
    handle.promise().id = record->id;
    Record& ref = *record;
    records_.push_back(std::move(record));
    Resume(ref);
    return ref.id;
}

void TaskScheduler::Resume(Record& record) {
    // While this is set, Stop only leaves a request, so the frame being executed is not destroyed
    // under itself. The request is carried out below, once the coroutine has suspended.
    record.running = true;
    record.handle.resume();
    record.running = false;
    if (record.handle.done() || record.stopRequested) {
        Finish(record);
    }
}

void TaskScheduler::Finish(Record& record) {
    if (record.done) {
        return;
    }
    // Set before the frame is destroyed: destructors of its locals may call Stop for this same
    // task, which then returns early.
    record.done = true;
    if (record.handle) {
        record.handle.destroy();
        record.handle = nullptr;
    }
    // A task's children die with it.
    for (auto& other : records_) {
        if (!other->done && other->parentId == record.id) {
            Stop(other->id);
        }
    }
}

bool TaskScheduler::IsDue(const Record& record) const {
    const TaskWait& wait = record.handle.promise().wait;
    if (wait.frame >= times_.frame) {
        return false;
    }
    switch (wait.kind) {
        case TaskWait::Kind::NextFrame:
            return true;
        case TaskWait::Kind::EndOfFrame:
            // Left to ResumeEndOfFrame.
            return false;
        case TaskWait::Kind::ScaledSeconds:
            return times_.scaled >= wait.deadline;
        case TaskWait::Kind::RealSeconds:
            return times_.real >= wait.deadline;
        case TaskWait::Kind::Until:
            // An empty predicate ends the wait for both kinds instead of holding the task forever.
            return !wait.predicate || wait.predicate();
        case TaskWait::Kind::While:
            return !wait.predicate || !wait.predicate();
        case TaskWait::Kind::Task:
            // A child that was stopped or already swept counts as ended too. The parent stands
            // before its child in the list, so a child that finishes later in a ResumeDue pass is
            // noticed in the next one.
            return !IsRunning(wait.childId);
    }
    return true;
}

void TaskScheduler::ResumeDue() {
    // Tasks started during this pass are appended and first checked next frame.
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        Record& record = *records_[i];
        if (!record.done && !record.running && IsDue(record)) {
            Resume(record);
        }
    }
    Sweep();
}

void TaskScheduler::ResumeEndOfFrame() {
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        Record& record = *records_[i];
        // The frame is not compared here, so a task that began this wait earlier in the frame
        // still resumes in the same frame.
        if (!record.done && !record.running &&
            record.handle.promise().wait.kind == TaskWait::Kind::EndOfFrame) {
            Resume(record);
        }
    }
    Sweep();
}

void TaskScheduler::Sweep() {
    // Called after the loops, since erasing inside them would shift the indexes and free records
    // still in use.
    std::erase_if(records_, [](const std::unique_ptr<Record>& r) { return r->done && !r->running; });
}

TaskScheduler::Record* TaskScheduler::Find(std::uint64_t id) {
    for (auto& record : records_) {
        if (record->id == id) {
            return record.get();
        }
    }
    return nullptr;
}

const TaskScheduler::Record* TaskScheduler::Find(std::uint64_t id) const {
    for (const auto& record : records_) {
        if (record->id == id) {
            return record.get();
        }
    }
    return nullptr;
}

bool TaskScheduler::IsRunning(std::uint64_t id) const {
    const Record* record = Find(id);
    // A task with a pending stop already counts as ended, although its code runs on until it next
    // suspends.
    return record != nullptr && !record->done && !record->stopRequested;
}

void TaskScheduler::Stop(std::uint64_t id) {
    Record* record = Find(id);
    if (record == nullptr || record->done) {
        return;
    }
    if (record->running) {
        // Its frame is on the stack right now; it is destroyed when it next suspends.
        record->stopRequested = true;
        return;
    }
    Finish(*record);
}

void TaskScheduler::StopAll(const Component* owner) {
    // Stopped records keep their place, so the indexes stay right. If the caller is itself a task
    // of this owner, it runs on until its next wait.
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i]->owner == owner) {
            Stop(records_[i]->id);
        }
    }
}

size_t TaskScheduler::RunningCount(const Component* owner) const {
    size_t n = 0;
    for (const auto& record : records_) {
        // Children count as well, since they carry their parent's owner.
        n += (record->owner == owner && !record->done && !record->stopRequested) ? 1 : 0;
    }
    return n;
}

size_t TaskScheduler::RunningCount() const {
    size_t n = 0;
    for (const auto& record : records_) {
        n += (!record->done && !record->stopRequested) ? 1 : 0;
    }
    return n;
}

}  // namespace sixdice
