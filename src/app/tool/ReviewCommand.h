#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// `review RECORD`: the game review of a game record, as one JSON object.
CommandRunner AddReviewCommand(CLI::App& command);

}  // namespace sixdice::tool
