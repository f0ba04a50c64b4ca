/*
 * Checks that an expert table comes out identical whether it is solved in single pieces, in the
 * background or whole, and that the process shares one copy and keeps slow solves on disk. The
 * folder tests poll with Ready or wait with For, then compare the result with a table solved
 * directly or read back from its file. The data folder, the loaded tables, the solve mode and the
 * keep threshold belong to the whole process, so the fixture has to put them back after a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/core/BackgroundJob.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "rules/ExpertTable.h"
#include "rules/ExpertTables.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

using Mode = BackgroundJob::Mode;

// Walks the full square of scores, turning indices into points with the table's own step. The
// comparison has no tolerance, so solves that split the work differently must still agree exactly.
// A failed assert leaves this helper but not the test that called it.
void ExpectSameTable(const ExpertTable& a, const ExpertTable& b) {
    ASSERT_EQ(a.Size(), b.Size());
    for (int own = 0; own < a.Size(); ++own) {
        for (int other = 0; other < a.Size(); ++other) {
            ASSERT_EQ(a.WinProbability(own * a.Step(), other * a.Step()),
                      b.WinProbability(own * b.Step(), other * b.Step()))
                << own << " against " << other;
        }
    }
}

// The pieces a frame can afford add up to the table a whole solve on every thread gives.
TEST(ExpertTableSolveTest, APairAtATimeGivesTheSameTableAsAWholeSolve) {
    const ExpertRules rules{600, 150};
    ExpertTableSolve solve(rules);
    double done = 0.0;
    int pieces = 0;
    // Advance returns true on the call that finishes, so `pieces` counts the calls before it, and
    // each of those must raise Done strictly.
    while (!solve.Advance(1)) {
        EXPECT_GT(solve.Done(), done);
        done = solve.Done();
        ++pieces;
    }
    EXPECT_DOUBLE_EQ(solve.Done(), 1.0);
    // Guards against one Advance(1) doing nearly all the work, which comparing the finished tables
    // would not show.
    EXPECT_GT(pieces, 10);
    ExpectSameTable(solve.Take(), ExpertTable::Solve(rules, {}, 4));
}

class ExpertTablesFolder : public ::testing::Test {
protected:
    ExpertTablesFolder() {
        DataFolder::SetOverride(folder.Path());
        ExpertTables::ForgetLoaded();
    }
    // This body runs before `folder` is destroyed, so the override is cleared while the path it
    // names still belongs to the fixture.
    ~ExpertTablesFolder() override {
        ExpertTables::ForgetLoaded();
        ExpertTables::SetSolveMode(BackgroundJob::DefaultMode());
        ExpertTables::SetKeepAfterSeconds(1.0);
        DataFolder::ClearOverride();
    }
    std::filesystem::path Kept(const ExpertRules& rules) const {
        return folder.Path() / ExpertTables::FOLDER / ExpertTables::FileName(rules);
    }
    testing::TempFolder folder{"expert-job"};
};

// A rule set with no table is solved while the frames go on: Ready answers nothing until it is done,
// never blocks, and then hands out the one table of the process.
TEST_F(ExpertTablesFolder, ReadyAnswersNothingUntilTheBackgroundSolveIsDone) {
    // No solve lasts this long, so the check below that no file was written does not depend on the
    // machine's speed.
    ExpertTables::SetKeepAfterSeconds(std::numeric_limits<double>::infinity());
    for (const Mode mode : {Mode::Thread, Mode::Slices}) {
        ExpertTables::ForgetLoaded();
        ExpertTables::SetSolveMode(mode);
        // Each mode has its own winning score, so a table from the first pass can't answer for the
        // second.
        const ExpertRules rules{mode == Mode::Thread ? 1150 : 1100, 0};
        int polls = 0;
        std::shared_ptr<const ExpertTable> table;
        // Nothing else is called while waiting, so polling alone has to carry a sliced solve to
        // its end. With a thread the number of polls depends on scheduling, which is why only the
        // sliced count is checked.
        while ((table = ExpertTables::Ready(rules)) == nullptr) {
            ++polls;
        }
        if (mode == Mode::Slices) {
            EXPECT_GT(polls, 0) << "a whole solve does not fit in one frame's slices";
        }
        // Equal shared pointers mean the same object, not merely equal contents.
        EXPECT_EQ(ExpertTables::Ready(rules), table);
        EXPECT_EQ(ExpertTables::For(rules), table);
        ExpectSameTable(*table, ExpertTable::Solve(rules));
        EXPECT_FALSE(std::filesystem::exists(Kept(rules))) << "a quick solve is not worth a file";
    }
}

TEST_F(ExpertTablesFolder, WaitingForASolveUnderWayTakesItsTable) {
    ExpertTables::SetSolveMode(Mode::Slices);
    const ExpertRules rules{900, 300};
    // This first call starts the solve and leaves it unfinished, so For below has to complete work
    // already begun.
    ASSERT_EQ(ExpertTables::Ready(rules), nullptr);
    const auto table = ExpertTables::For(rules);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ExpertTables::Ready(rules), table);
}

// A slow solve is kept once: where the folder cannot take it, that is said once, not twice.
TEST_F(ExpertTablesFolder, ASlowSolveIsKeptOnce) {
    // With a threshold of zero even a fast solve counts as slow enough to keep.
    ExpertTables::SetKeepAfterSeconds(0.0);
    const ExpertRules rules{800, 0};
    {
        LogCapture log;
        const auto table = ExpertTables::For(rules);
        ASSERT_TRUE(std::filesystem::exists(Kept(rules)));
        const std::optional<std::string> bytes = FileSystem::Disk().ReadFile(Kept(rules));
        ASSERT_TRUE(bytes.has_value());
        const std::optional<ExpertTable> kept = ExpertTable::FromBytes(*bytes, rules);
        ASSERT_TRUE(kept.has_value());
        ExpectSameTable(*kept, *table);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Solved the expert opponent for winning score 800"));
    }
    // A data folder that is a file takes nothing.
    const std::filesystem::path blocked = folder.Path() / "not-a-folder";
    ASSERT_TRUE(FileSystem::Disk().WriteFileDurable(blocked, "x"));
    DataFolder::SetOverride(blocked);
    ExpertTables::ForgetLoaded();
    LogCapture log;
    // A score not used above forces a new solve. The table must still be handed out although it
    // can't be written.
    ASSERT_NE(ExpertTables::For({850, 0}), nullptr);
    int warnings = 0;
    for (const LogRecord& record : log.Records()) {
        warnings += record.level == LogLevel::Warning &&
                    record.message.find("Cannot keep the expert table") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace sixdice
