#pragma once

#include <algorithm>
#include <cmath>

namespace sixdice {

// The gain a clip starts at, so that the sum of clips that overlap stays below full scale at full
// volume: every clip leaves 3 dB of room, and each one started while others sound is quieter by the
// square root of how many sound (a throw's dozen hits add up, their peaks seldom line up).
struct MixHeadroom {
    static constexpr float HEADROOM = 0.7f;

    static float Gain(float volume, int sounding) {
        const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
        return v * HEADROOM / std::sqrt(static_cast<float>(1 + std::max(sounding, 0)));
    }
};

}  // namespace sixdice
