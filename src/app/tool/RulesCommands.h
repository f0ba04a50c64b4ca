#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

int RunScore(CommandArgs args);
int RunAi(CommandArgs args);
int RunKomi(CommandArgs args);

}  // namespace sixdice::tool
