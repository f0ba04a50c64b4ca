#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// sounds DIR [SEED]: writes every synthesised clip as DIR/<name>.wav, to listen to them.
int RunSounds(CommandArgs args);

}  // namespace sixdice::tool
