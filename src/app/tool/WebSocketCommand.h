#pragma once

#include "app/tool/ToolCommand.h"

namespace sixdice::tool {

// websocket [--url ws://HOST:PORT/PATH]: sends the developer test's echo message and prints the reply.
CommandRunner AddWebSocketCommand(CLI::App& command);

}  // namespace sixdice::tool
