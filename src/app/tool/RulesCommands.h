#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// score [V1 ... V6]: the scoring engine's sets for the faces.
CommandRunner AddScoreCommand(CLI::App& command);
// ai --points-to-start N --winning-score N --banked N --turn N [--seed N] V1 [... V6]: the basic
// opponent's choice.
CommandRunner AddAiCommand(CLI::App& command);
// expert --winning-score N [--points-to-start P] [--komi K] --banked A --other B --turn T --dice 1,5,5,3,2,6:
// the expert opponent's keep, whether it banks, and its chance to win.
CommandRunner AddExpertCommand(CLI::App& command);
// expert-table --winning-score N [--points-to-start P]: solves the expert's table and keeps it in the data
// folder (with --data-dir data: the tables shipped with the game).
CommandRunner AddExpertTableCommand(CLI::App& command);
// komi WINNING_SCORE: the head start of a custom game.
CommandRunner AddKomiCommand(CLI::App& command);

}  // namespace sixdice::tool
