/*
 * Keys the controller's clip lists; its missing-clips warning prints the numeric value.
 */
#pragma once

namespace sixdice {

enum class SoundEffectType { DieHit = 0, DiceThrow = 1, DicePickup = 2, Select = 3, Deselect = 4, Bust = 5 };

}  // namespace sixdice
