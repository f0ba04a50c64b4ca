#pragma once

#include <array>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace sixdice::render {

// Where each value's face points in the die's own frame: entry n - 1 is the outward axis of the face
// with n pips. The game hands in its face table, so the model always matches how faces are read.
using DieFaceLayout = std::array<Vec3, 6>;

// 1 forward, 2 left, 3 up, 4 down, 5 right, 6 back: opposite faces add up to 7.
DieFaceLayout StandardDieFaceLayout();

// True when the six directions are the six unit axes, each once.
bool IsValidDieFaceLayout(const DieFaceLayout& layout);

struct DieMeshOptions {
    float size = 1.0f;           // edge length
    float cornerRadius = 0.14f;  // of the edge length
    float pipRadius = 0.085f;    // of the edge length
    float pipDepth = 0.04f;      // of the edge length, at the centre of a pip
    int ringSegments = 24;       // around each pip; rounded up to a multiple of 8
    int roundSegments = 4;       // across each rounded edge's half on one face
    int pipRings = 3;            // from a pip's middle to its rim
    int slotRings = 2;           // from a pip's rim to its square

    // The same die in about a sixth of the triangles, for where it covers few pixels.
    DieMeshOptions FarDetail() const;
};

// Pip centres of a value on a real die, in face coordinates where each axis spans -1..1 over the
// flat part of the face (the 3 x 3 grid of pip places has its places at -2/3, 0 and 2/3).
std::vector<Vec2> PipPlaces(int value);

// Rounded die with sunken pips; pip triangles carry paint 1, the body paint 0. An invalid layout is
// logged and replaced by the standard one, so there is always a die to draw.
MeshData BuildDieMesh(const DieFaceLayout& layout, const DieMeshOptions& options = {});

}  // namespace sixdice::render
