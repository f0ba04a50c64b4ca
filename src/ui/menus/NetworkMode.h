#pragma once

#include "platform/core/Signal.h"

namespace sixdice {

// The multiplayer page's tabs, numbered as the tab selector reports them.
enum class NetworkMode : int { Internet = 0, LAN = 1, SplitScreen = 2 };

using NetworkModeOnSelect = Signal<NetworkMode>;

}  // namespace sixdice
