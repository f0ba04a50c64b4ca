/*
 * Draws floats and integers from a seeded 64-bit engine, unless scripted values are queued, which
 * are then used up first, in order. A scripted draw does not advance the engine and is not held to
 * the range asked for.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace sixdice {

bool Random::TakeScripted(double& value) {
    if (scripted_.empty()) {
        return false;
    }
    value = scripted_.front();
    scripted_.pop_front();
    return true;
}

float Random::Value() {
    double scripted = 0.0;
    if (TakeScripted(scripted)) {
        return static_cast<float>(scripted);
    }
    constexpr double kMax = static_cast<double>(std::mt19937_64::max());
    return static_cast<float>(static_cast<double>(engine_()) / kMax);
}

float Random::Range(float min, float max) {
    double scripted = 0.0;
    if (TakeScripted(scripted)) {
        return static_cast<float>(scripted);
    }
    constexpr double kMax = static_cast<double>(std::mt19937_64::max());
    const double t = static_cast<double>(engine_()) / kMax;
    // Computed in double, so max - min does not overflow even for the widest float range.
    return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

int Random::Range(int min, int maxExclusive) {
    double scripted = 0.0;
    if (TakeScripted(scripted)) {
        return static_cast<int>(std::lround(scripted));
    }
    if (maxExclusive <= min) {
        return min;
    }
    // The distance between two ints may not fit an int, hence 64 bits; the check above keeps span
    // - 1 from wrapping. Range(1, 7) has span 6, picks 0 to 5 and returns 1 to 6.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    std::uniform_int_distribution<std::uint64_t> pick(0, span - 1);
    return static_cast<int>(min + static_cast<std::int64_t>(pick(engine_)));
}

}  // namespace sixdice
