#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "rules/ExpertTable.h"

namespace sixdice {

// The solved tables of this process, one per rule set. A table comes from memory, else from the tables
// shipped with the game's data, else from the player's data folder, else it is solved (a progress line
// is logged when that takes long) and kept in the data folder for next time.
class ExpertTables {
public:
    static std::shared_ptr<const ExpertTable> For(const ExpertRules& rules);
    static std::string FileName(const ExpertRules& rules);
    // Where shipped tables live among the authored data, and solved ones in the data folder.
    static constexpr const char* FOLDER = "expert";
    // Keeps a table in the data folder, where For finds it next time; false (and a warning) when it cannot.
    static bool Keep(const ExpertTable& table);
    // Forgets the tables held in memory; files stay.
    static void ForgetLoaded();
};

}  // namespace sixdice
