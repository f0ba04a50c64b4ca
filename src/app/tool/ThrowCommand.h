#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// throw --throws N --seed S [--dice K]: throws K dice of one side N times on the authored table.
CommandRunner AddThrowCommand(CLI::App& command);

}  // namespace sixdice::tool
