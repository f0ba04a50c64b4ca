#pragma once

namespace sixdice {

// A side of the table: Player is the host's own person; Opponent the computer or the other person.
enum class PlayerType : int { Player = 0, Opponent = 1 };

}  // namespace sixdice
