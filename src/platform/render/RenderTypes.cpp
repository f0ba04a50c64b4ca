/*
 * Checks indexed triangle meshes and merges them, keeping indices, normals and winding in step
 * with the moved vertices.
 */
#include "platform/render/RenderTypes.h"

namespace sixdice::render {

const char* MeshData::Problem() const {
    if (vertices.empty() || indices.empty()) {
        return "the mesh has no triangles";
    }
    if (indices.size() % 3 != 0) {
        return "the mesh's index count is not a whole number of triangles";
    }
    for (std::uint32_t index : indices) {
        if (index >= vertices.size()) {
            return "a mesh index points past the last vertex";
        }
    }
    return nullptr;
}

void MeshData::Append(const MeshData& other, const Mat4& transform) {
    // Taken before any vertex is added: with 24 vertices in place, the other mesh's index 0
    // becomes 24.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling.
    // The transform must be invertible, so no axis may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    vertices.reserve(vertices.size() + other.vertices.size());
    for (Vertex v : other.vertices) {
        v.position = Vec3(transform * Vec4(v.position, 1.0f));
        v.normal = glm::normalize(normalMatrix * v.normal);
        vertices.push_back(v);
    }
    // A mirroring transform turns the winding inside out; swap two corners to keep it outward.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    indices.reserve(indices.size() + other.indices.size());
    // Leftover indices short of a full triangle are not copied.
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
}

}  // namespace sixdice::render
