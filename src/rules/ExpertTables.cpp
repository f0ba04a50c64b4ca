/*
 * Finds or makes the solved table for a rule set and shares it as an immutable object. For and
 * Ready both look in memory and on disk through FindLocked, then fall back to a PendingSolve,
 * whose background job solves the table and may write it to disk. Settle moves the finished result
 * from the pending map to the loaded one. One mutex guards both maps and the solve mode. The job
 * itself must not take it, because For holds it while waiting for the job.
 */
#include "rules/ExpertTables.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/core/BackgroundJob.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

// A solve shorter than this goes without progress lines and is not worth a file.
constexpr double QUIET_SECONDS = 1.0;

// Atomic because a running job reads it without TablesMutex while SetKeepAfterSeconds may be
// writing it.
std::atomic<double>& KeepAfterSeconds() {
    static std::atomic<double> seconds{QUIET_SECONDS};
    return seconds;
}
constexpr int PROGRESS_STEP_PERCENT = 10;

// Not recursive: the helpers below expect it to be held already and must not lock it again.
std::mutex& TablesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Keyed by all three rule fields, so rule sets that differ only in dice have separate entries.
// Callers share ownership, so a table they hold outlives ForgetLoaded.
std::map<ExpertRules, std::shared_ptr<const ExpertTable>>& LoadedTables() {
    static std::map<ExpertRules, std::shared_ptr<const ExpertTable>> loaded;
    return loaded;
}

std::string Describe(const ExpertRules& rules) {
    return "winning score " + std::to_string(rules.winningScore) + ", points to start " +
           std::to_string(rules.pointsToStart);
}

// A missing file is normal and stays silent; an unreadable or rejected one is logged. The caller
// gets nothing in each case and goes on to the next source.
std::optional<ExpertTable> LoadFile(const std::filesystem::path& path, const ExpertRules& rules) {
    FileSystem& fs = FileSystem::Disk();
    if (!fs.Exists(path)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = fs.ReadFile(path);
    if (!bytes) {
        Log::Error("Cannot read the expert table " + path.string());
        return std::nullopt;
    }
    std::optional<ExpertTable> table = ExpertTable::FromBytes(*bytes, rules);
    if (!table) {
        Log::Error("Ignoring the expert table " + path.string());
    }
    return table;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One rule set's solve, run a piece at a time by a background job. A solve that takes long reports its
// progress and is kept in the data folder, once, by the job itself.
class PendingSolve {
public:
    // The job captures `this`, so the object must stay where it is, and the other members are
    // initialised before the job can touch them. The mode is copied, so a later SetSolveMode does
    // not affect this solve.
    PendingSolve(const ExpertRules& rules, BackgroundJob::Mode mode)
        : solve_(rules),
          start_(std::chrono::steady_clock::now()),
          job_(std::make_unique<BackgroundJob>([this, mode] { return Slice(mode); }, mode)) {}

    // The flag goes up before the job is destroyed, so that a solve inside
    // ExpertTableSolve::Finish can end after its current level instead of running to the last one.
    ~PendingSolve() {
        stop_ = true;
        job_.reset();
    }
    PendingSolve(const PendingSolve&) = delete;
    PendingSolve& operator=(const PendingSolve&) = delete;

    bool Poll() { return job_->Poll(); }
    std::shared_ptr<const ExpertTable> Finish() {
        job_->Finish();
        return table_;
    }
    // Only once Poll or Finish said the job is done.
    std::shared_ptr<const ExpertTable> Table() const { return table_; }

private:
    // Returns true when nothing is left to do. In Slices mode each call solves one pair and
    // returns false until the table is whole; other modes do everything in one call.
    bool Slice(BackgroundJob::Mode mode) {
        // All of it at once over every worker, but in the browser's slices: a pair at a time there.
        if (mode != BackgroundJob::Mode::Slices) {
            solve_.Finish(
                BackgroundJob::WorkerThreads(), [this](double) { ReportProgress(); }, &stop_);
            // A stopped solve may have no whole table to take, so table_ stays null and the job
            // just ends.
            if (stop_) {
                return true;
            }
        } else if (!solve_.Advance(1)) {
            ReportProgress();
            return false;
        }
        ExpertTable table = solve_.Take();
        const double seconds = SecondsSince(start_);
        // Wall time since construction, so in Slices mode the time between slices counts too.
        if (seconds >= KeepAfterSeconds()) {
            Log::Info("Solved the expert opponent for " + Describe(table.Rules()) + " in " +
                      std::to_string(seconds) + " s");
            ExpertTables::Keep(table);
        }
        table_ = std::make_shared<const ExpertTable>(std::move(table));
        return true;
    }

    void ReportProgress() {
        const int percent = static_cast<int>(std::floor(solve_.Done() * 100.0));
        // nextReport_ stays put during the quiet period, so the first line gives whatever share
        // has been reached by then.
        if (SecondsSince(start_) < KeepAfterSeconds() || percent < nextReport_) {
            return;
        }
        // Rounds down to a step and adds one: at 37 percent, 37 / 10 * 10 + 10 sets the next
        // report at 40, so a jump over several steps logs one line.
        nextReport_ = percent / PROGRESS_STEP_PERCENT * PROGRESS_STEP_PERCENT + PROGRESS_STEP_PERCENT;
        Log::Info("Solving the expert opponent for " + Describe(solve_.Rules()) + ": " +
                  std::to_string(percent) + "%");
    }

    ExpertTableSolve solve_;
    std::chrono::steady_clock::time_point start_;
    int nextReport_ = PROGRESS_STEP_PERCENT;
    std::shared_ptr<const ExpertTable> table_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<BackgroundJob> job_;  // last: it stops before what it works on goes
};

// Erasing an entry runs the PendingSolve destructor, which stops its job.
std::map<ExpertRules, std::unique_ptr<PendingSolve>>& Pending() {
    static std::map<ExpertRules, std::unique_ptr<PendingSolve>> pending;
    return pending;
}

BackgroundJob::Mode& SolveMode() {
    static BackgroundJob::Mode mode = BackgroundJob::DefaultMode();
    return mode;
}

// From memory or a file; nothing when the rule set still has to be solved. The caller holds the lock.
std::shared_ptr<const ExpertTable> FindLocked(const ExpertRules& rules) {
    auto& loaded = LoadedTables();
    if (const auto it = loaded.find(rules); it != loaded.end()) {
        return it->second;
    }
    const std::filesystem::path relative =
        std::filesystem::path(ExpertTables::FOLDER) / ExpertTables::FileName(rules);
    // The shipped copy wins; a missing or rejected one falls through to the data folder.
    std::optional<ExpertTable> table = LoadFile(AssetFolder::Path() / relative, rules);
    if (!table) {
        table = LoadFile(DataFolder::Path() / relative, rules);
    }
    if (!table) {
        return nullptr;
    }
    auto shared = std::make_shared<const ExpertTable>(std::move(*table));
    loaded.emplace(rules, shared);
    return shared;
}

// The rule set's solve under way, started now if need be. The caller holds the lock.
PendingSolve& PendingFor(const ExpertRules& rules) {
    auto& pending = Pending();
    auto it = pending.find(rules);
    if (it == pending.end()) {
        it = pending.emplace(rules, std::make_unique<PendingSolve>(rules, SolveMode())).first;
    }
    return *it->second;
}

// The table is held by value here, so it survives the erase that destroys the solve it came from.
std::shared_ptr<const ExpertTable> Settle(const ExpertRules& rules,
                                          std::shared_ptr<const ExpertTable> table) {
    Pending().erase(rules);
    LoadedTables().emplace(rules, table);
    return table;
}

}  // namespace

// For a winning score of 2000, no points to start and six dice this gives "2000-0-6.sdxt".
std::string ExpertTables::FileName(const ExpertRules& rules) {
    return std::to_string(rules.winningScore) + "-" + std::to_string(rules.pointsToStart) + "-" +
           std::to_string(rules.dice) + ".sdxt";
}

// Holds the lock for the whole solve, so other callers that need it wait as well.
std::shared_ptr<const ExpertTable> ExpertTables::For(const ExpertRules& rules) {
    const std::lock_guard lock(TablesMutex());
    if (auto table = FindLocked(rules)) {
        return table;
    }
    return Settle(rules, PendingFor(rules).Finish());
}

std::shared_ptr<const ExpertTable> ExpertTables::Ready(const ExpertRules& rules) {
    const std::lock_guard lock(TablesMutex());
    if (auto table = FindLocked(rules)) {
        return table;
    }
    PendingSolve& pending = PendingFor(rules);
    // Table() is copied out before Settle erases the entry that `pending` refers to.
    return pending.Poll() ? Settle(rules, pending.Table()) : nullptr;
}

bool ExpertTables::Loaded(const ExpertRules& rules) {
    const std::lock_guard lock(TablesMutex());
    return LoadedTables().contains(rules);
}

void ExpertTables::SetSolveMode(BackgroundJob::Mode mode) {
    const std::lock_guard lock(TablesMutex());
    SolveMode() = mode;
}

void ExpertTables::SetKeepAfterSeconds(double seconds) {
    const std::lock_guard lock(TablesMutex());
    KeepAfterSeconds() = seconds;
}

// Takes no lock, since a job calls it while For may be holding TablesMutex and waiting for that
// job. It leaves the tables in memory untouched.
bool ExpertTables::Keep(const ExpertTable& table) {
    FileSystem& fs = FileSystem::Disk();
    const std::filesystem::path folder = DataFolder::Path() / FOLDER;
    if (!fs.CreateDirectories(folder) ||
        !WriteFileAtomic(fs, folder / FileName(table.Rules()), table.ToBytes())) {
        Log::Warning("Cannot keep the expert table in " + folder.string() + "; it is solved again next time");
        return false;
    }
    return true;
}

void ExpertTables::ForgetLoaded() {
    const std::lock_guard lock(TablesMutex());
    Pending().clear();
    LoadedTables().clear();
}

}  // namespace sixdice
