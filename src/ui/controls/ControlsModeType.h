#pragma once

namespace sixdice {

// The settings page lists these in a different order (0 Classic, 1 LeftHand, 2 RightHand) and
// stores its own index; only the tab manager uses these values.
enum class ControlsModeType : int { Classic = 0, RightHand = 1, LeftHand = 2 };

}  // namespace sixdice
