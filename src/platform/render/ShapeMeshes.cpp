/*
 * Generates box and quad meshes whose normals decide their winding. BuildRoundedBox lays a grid
 * over each of the six sides, RoundOntoCore bends the grid's margins into round edges, and
 * OrientTrianglesToNormals then turns the triangles to face outwards. Normals must be set before
 * that last step, which reads them.
 */
#include "platform/render/ShapeMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace sixdice::render {

// The core is the box shrunk by radius, and a point is moved to radius away from its nearest core
// point. With half size 1 and radius 0.25, (1, 0, 0) stays put, while the corner (1, 1, 1) goes to
// about 0.89 on each axis.
Vec3 RoundOntoCore(Vec3& point, const Vec3& innerHalfSize, float radius, const Vec3& faceNormal) {
    const Vec3 core = glm::clamp(point, -innerHalfSize, innerHalfSize);
    const Vec3 away = point - core;
    const float length = glm::length(away);
    // A point on or inside the core has no direction to be pushed in, so it stays where it is and
    // takes the side's normal.
    if (length < 1e-6f) {
        return faceNormal;
    }
    const Vec3 normal = away / length;
    point = core + normal * radius;
    return normal;
}

// firstIndex must be the start of a triangle. Zero-area triangles give a dot product of 0 and are
// left as they are.
void OrientTrianglesToNormals(MeshData& mesh, size_t firstIndex) {
    for (size_t i = firstIndex; i + 2 < mesh.indices.size(); i += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[i]];
        const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(facing, a.normal + b.normal + c.normal) < 0.0f) {
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        }
    }
}

namespace {

// Grid coordinates across one side: rounded margin, flat middle, rounded margin.
std::vector<float> SideSteps(float halfSize, float radius, int roundSegments, int flatSegments) {
    // Half size 1, radius 0.25, two round segments and one flat give -1, -0.875, -0.75, 0.75,
    // 0.875, 1.
    std::vector<float> steps;
    const float inner = halfSize - radius;
    for (int i = 0; i < roundSegments; ++i) {
        steps.push_back(-halfSize + radius * static_cast<float>(i) / roundSegments);
    }
    for (int i = 0; i < flatSegments; ++i) {
        steps.push_back(-inner + 2.0f * inner * static_cast<float>(i) / flatSegments);
    }
    for (int i = 0; i <= roundSegments; ++i) {
        steps.push_back(inner + radius * static_cast<float>(i) / roundSegments);
    }
    // Without rounding the margins collapse onto the flat part's end points.
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

}  // namespace

MeshData BuildRoundedBox(const Vec3& size, float radius, int roundSegments, int flatSegments) {
    // The floor keeps the uv divisions below away from zero.
    const Vec3 half = glm::max(size * 0.5f, Vec3(1e-4f));
    // A larger radius would make inner negative and hand glm::clamp a lower bound above its upper
    // one.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    roundSegments = radius > 0.0f ? std::max(roundSegments, 1) : 0;
    flatSegments = std::max(flatSegments, 1);
    const Vec3 inner = half - Vec3(radius);

    MeshData mesh;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 normal(0.0f);
            normal[axis] = sign;
            const int uAxis = (axis + 1) % 3;
            const int vAxis = (axis + 2) % 3;
            const std::vector<float> us = SideSteps(half[uAxis], radius, roundSegments, flatSegments);
            const std::vector<float> vs = SideSteps(half[vAxis], radius, roundSegments, flatSegments);
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            for (size_t j = 0; j < vs.size(); ++j) {
                for (size_t i = 0; i < us.size(); ++i) {
                    Vec3 p(0.0f);
                    p[axis] = sign * half[axis];
                    p[uAxis] = us[i];
                    p[vAxis] = vs[j];
                    Vertex v;
                    v.uv = Vec2((us[i] / half[uAxis] + 1.0f) * 0.5f, (vs[j] / half[vAxis] + 1.0f) * 0.5f);
                    v.normal = RoundOntoCore(p, inner, radius, normal);
                    v.position = p;
                    mesh.vertices.push_back(v);
                }
            }
            const size_t first = mesh.indices.size();
            const auto row = static_cast<std::uint32_t>(us.size());
            for (std::uint32_t j = 0; j + 1 < vs.size(); ++j) {
                for (std::uint32_t i = 0; i + 1 < row; ++i) {
                    const std::uint32_t a = base + j * row + i;
                    // u, v and the axis follow cyclic order, so this winding faces outwards on the
                    // positive side and inwards on the negative one, which the call below turns
                    // round.
                    mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
                }
            }
            OrientTrianglesToNormals(mesh, first);
        }
    }
    return mesh;
}

MeshData BuildQuad() {
    MeshData mesh;
    const std::array<Vec2, 4> corners{Vec2(-0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0.5f, -0.5f),
                                      Vec2(-0.5f, -0.5f)};
    for (const Vec2& c : corners) {
        Vertex v;
        v.position = Vec3(c, 0.0f);
        v.normal = Vec3(0.0f, 0.0f, -1.0f);
        // v grows downwards from 0 at the top edge, matching Image's rows from top to bottom.
        v.uv = Vec2(c.x + 0.5f, 0.5f - c.y);
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    OrientTrianglesToNormals(mesh);
    return mesh;
}

}  // namespace sixdice::render
