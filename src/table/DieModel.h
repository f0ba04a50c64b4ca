#pragma once

#include <array>
#include <vector>

#include "platform/core/Math.h"

namespace sixdice {

// Where the pips of each face sit on a die, in the die's own frame. The face with n pips lies on
// the side that the face table's row for value n points out of, so reading and drawing agree.
struct DieFaceModel {
    int value = 0;
    Vec3 normal{0.0f};  // out of the face
    Vec3 across{0.0f};  // the face's two in-plane axes
    Vec3 along{0.0f};
    std::vector<Vec2> pips;  // in face units: -1..1 on both axes
};

class DieModel {
public:
    // How far from the face centre the outer pips sit, as a share of half the die's size.
    static constexpr float PIP_SPREAD = 0.5f;

    // Indexed by value - 1.
    static const std::array<DieFaceModel, 6>& Faces();
    // Pip centres on the surface of a cube die of the given edge length.
    static std::vector<Vec3> PipCentres(int value, float dieSize);
};

}  // namespace sixdice
