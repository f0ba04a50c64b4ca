#pragma once

namespace sixdice {

// What the custom-game page starts: a game against the computer, or a game hosted on the local network.
enum class GameTypeToStart { Single = 0, Lan = 1 };

}  // namespace sixdice
