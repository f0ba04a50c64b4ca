#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/BackgroundJob.h"
#include "rules/ExpertTable.h"

namespace sixdice {

// The solved tables of this process, one per rule set. A table comes from memory, else from the tables
// shipped with the game's data, else from the player's data folder, else it is solved in the background
// (a progress line is logged when that takes long) and kept in the data folder for next time.
class ExpertTables {
public:
    // Waits for the table: for command lines and tests, never for a frame.
    static std::shared_ptr<const ExpertTable> For(const ExpertRules& rules);
    // The table when it is ready; otherwise starts solving it (once per rule set) and answers nothing
    // until a later call finds it solved. For the frame loop, which calls it each frame while it waits.
    static std::shared_ptr<const ExpertTable> Ready(const ExpertRules& rules);
    // Whether the table is in memory already; starts nothing.
    static bool Loaded(const ExpertRules& rules);
    // How later solves run; tests run the browser's slices on a desktop.
    static void SetSolveMode(BackgroundJob::Mode mode);
    // Solves that take at least this long are logged and kept in the data folder (1 s unless set).
    static void SetKeepAfterSeconds(double seconds);
    static std::string FileName(const ExpertRules& rules);
    // Where shipped tables live among the authored data, and solved ones in the data folder.
    static constexpr const char* FOLDER = "expert";
    // Keeps a table in the data folder, where For finds it next time; false (and a warning) when it cannot.
    static bool Keep(const ExpertTable& table);
    // Forgets the tables held in memory and stops unfinished solves; files stay.
    static void ForgetLoaded();
};

}  // namespace sixdice
