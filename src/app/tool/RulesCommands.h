#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

int RunScore(CommandArgs args);
int RunAi(CommandArgs args);
int RunKomi(CommandArgs args);
// Plays a text game between two computer players on the rules alone, for ./run until the game exists.
int RunDemo(CommandArgs args);

}  // namespace sixdice::tool
