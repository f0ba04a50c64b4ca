/*
 * Hands out the solved table for a rule set as a shared read-only object, and solves it when no
 * stored copy can be used. For goes through its sources in turn and moves on when a file is absent
 * or refused. The result goes into a map in memory, so later calls for the same rules get the same
 * object until ForgetLoaded empties it.
 */
#include "rules/ExpertTables.h"

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

// A solve shorter than this goes without progress lines and is not worth a file.
constexpr double QUIET_SECONDS = 1.0;
constexpr int PROGRESS_STEP_PERCENT = 10;

std::mutex& TablesMutex() {
    static std::mutex mutex;
    return mutex;
}

// The map has no guard of its own, so hold TablesMutex for as long as the reference is in use.
std::map<ExpertRules, std::shared_ptr<const ExpertTable>>& Loaded() {
    static std::map<ExpertRules, std::shared_ptr<const ExpertTable>> loaded;
    return loaded;
}

std::string Describe(const ExpertRules& rules) {
    return "winning score " + std::to_string(rules.winningScore) + ", points to start " +
           std::to_string(rules.pointsToStart);
}

// A missing file is an ordinary case and leaves no log line. A file that cannot be read or is
// refused is logged, and the caller goes on as if it were missing.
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

ExpertTable SolveWithProgress(const ExpertRules& rules) {
    const auto start = std::chrono::steady_clock::now();
    // Needs no lock, since Solve reports progress on the calling thread.
    int nextReport = PROGRESS_STEP_PERCENT;
    ExpertTable table = ExpertTable::Solve(rules, [&](double done) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int percent = static_cast<int>(std::floor(done * 100.0));
        if (seconds < QUIET_SECONDS || percent < nextReport) {
            return;
        }
        // Moves on to the next multiple of ten, so a jump in progress logs one line: after a
        // report at 37 percent the next waits for 40.
        nextReport = percent / PROGRESS_STEP_PERCENT * PROGRESS_STEP_PERCENT + PROGRESS_STEP_PERCENT;
        Log::Info("Solving the expert opponent for " + Describe(rules) + ": " + std::to_string(percent) +
                  "%");
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds >= QUIET_SECONDS) {
        Log::Info("Solved the expert opponent for " + Describe(rules) + " in " + std::to_string(seconds) +
                  " s");
        ExpertTables::Keep(table);
    }
    return table;
}

}  // namespace

std::string ExpertTables::FileName(const ExpertRules& rules) {
    return std::to_string(rules.winningScore) + "-" + std::to_string(rules.pointsToStart) + "-" +
           std::to_string(rules.dice) + ".sdxt";
}

std::shared_ptr<const ExpertTable> ExpertTables::For(const ExpertRules& rules) {
    // Held through loading and solving, so two threads asking for the same rules do not both solve
    // them. Callers with other rules wait as well.
    const std::lock_guard lock(TablesMutex());
    auto& loaded = Loaded();
    if (const auto it = loaded.find(rules); it != loaded.end()) {
        return it->second;
    }
    const std::filesystem::path relative = std::filesystem::path(FOLDER) / FileName(rules);
    std::optional<ExpertTable> table = LoadFile(AssetFolder::Path() / relative, rules);
    if (!table) {
        table = LoadFile(DataFolder::Path() / relative, rules);
    }
    if (!table) {
        const auto start = std::chrono::steady_clock::now();
        table = SolveWithProgress(rules);
        // A quick solve is not worth a file.
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
            QUIET_SECONDS) {
            Keep(*table);
        }
    }
    auto shared = std::make_shared<const ExpertTable>(std::move(*table));
    loaded.emplace(rules, shared);
    return shared;
}

// Takes no lock, which lets For call it while holding the mutex; std::mutex cannot be locked twice
// by one thread.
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
    // Tables already handed out live on through their shared_ptr.
    Loaded().clear();
}

}  // namespace sixdice
