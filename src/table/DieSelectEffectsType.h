#pragma once

namespace sixdice {

// How a selected die shows on this device.
enum class DieSelectEffectsType { Outline = 0, Tint = 1, Emission = 2 };

}  // namespace sixdice
