#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// sounds DIR [SEED]: writes every synthesised clip as DIR/<name>.wav, to listen to them.
CommandRunner AddSoundsCommand(CLI::App& command);

}  // namespace sixdice::tool
