#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// reward --seed S --rolls N [--owned ID...] [--global G] [--rarity R]: runs the real reward roll N
// times on a throw-away data folder and prints how many dice dropped, by rarity.
CommandRunner AddRewardCommand(CLI::App& command);

}  // namespace sixdice::tool
