#pragma once

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace sixdice {

// A uniformly random point inside the unit ball, by rejection: three draws per try, x then y then z.
inline Vec3 RandomInsideUnitSphere(Random& random) {
    for (;;) {
        const Vec3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}

}  // namespace sixdice
