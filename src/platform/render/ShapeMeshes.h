#pragma once

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace sixdice::render {

// Box centred on the origin with edges and corners rounded to `radius` (clamped to half the smallest
// side). roundSegments steps span each rounded edge's quarter circle; flatSegments split the flat parts.
MeshData BuildRoundedBox(const Vec3& size, float radius, int roundSegments = 4, int flatSegments = 1);

// Unit quad in the x/y plane from (-0.5, -0.5) to (0.5, 0.5), facing -z, uv (0, 0) at the top left.
MeshData BuildQuad();

// Moves a point of an axis-aligned box's surface onto the rounded box that keeps `inner` as its core:
// the point goes to `radius` from the nearest core point. Returns the surface normal there.
Vec3 RoundOntoCore(Vec3& point, const Vec3& innerHalfSize, float radius, const Vec3& faceNormal);

// Makes every triangle wind counter-clockwise seen from the side its vertex normals point to.
void OrientTrianglesToNormals(MeshData& mesh, size_t firstIndex = 0);

}  // namespace sixdice::render
