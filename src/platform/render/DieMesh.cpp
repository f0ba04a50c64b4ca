/*
 * Builds the mesh of a rounded die with sunken pips, one face at a time. BuildDieMesh checks the
 * layout, then has DieBuilder add each value's face in a local frame of normal, u and v. A face is
 * a 3 x 3 grid of slots, with or without a pip, surrounded by margin patches that form the rounded
 * edges and corners. Slots and margins are separate vertices that merely coincide, so both must
 * sample their common border at the same points or cracks appear.
 */
#include "platform/render/DieMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/render/ShapeMeshes.h"

namespace sixdice::render {

// Entry i is the direction of value i + 1. Opposite faces add up to 7: 1 and 6 on z, 2 and 5 on x,
// 3 and 4 on y.
DieFaceLayout StandardDieFaceLayout() {
    return {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)};
}

// Only the tessellation drops; size, radii and pip depth stay, so the far mesh keeps the same
// proportions.
DieMeshOptions DieMeshOptions::FarDetail() const {
    DieMeshOptions far = *this;
    far.ringSegments = 8;
    far.roundSegments = 2;
    far.pipRings = 1;
    far.slotRings = 1;
    return far;
}

// Each direction must match one axis within 0.001 and no axis may come twice, so six accepted
// entries cover all six sides.
bool IsValidDieFaceLayout(const DieFaceLayout& layout) {
    std::array<bool, 6> seen{};
    for (const Vec3& direction : layout) {
        int found = -1;
        for (int axis = 0; axis < 3; ++axis) {
            for (int sign = 0; sign < 2; ++sign) {
                Vec3 unit(0.0f);
                unit[axis] = sign == 0 ? -1.0f : 1.0f;
                if (glm::length(direction - unit) < 1e-3f) {
                    // Numbers the sides 0 to 5 as -x, +x, -y, +y, -z, +z; (0, -1, 0) gives 2.
                    found = axis * 2 + sign;
                }
            }
        }
        if (found < 0 || seen[static_cast<size_t>(found)]) {
            return false;
        }
        seen[static_cast<size_t>(found)] = true;
    }
    return true;
}

// Positions are fractions of the flat half width. They must fall on the grid of -2/3, 0 and 2/3
// that AddFace walks, or the pip is not drawn. Values outside 1 to 6 give a blank face.
std::vector<Vec2> PipPlaces(int value) {
    constexpr float f = 2.0f / 3.0f;
    switch (value) {
        case 1:
            return {{0, 0}};
        case 2:
            return {{-f, -f}, {f, f}};
        case 3:
            return {{-f, -f}, {0, 0}, {f, f}};
        case 4:
            return {{-f, -f}, {f, -f}, {-f, f}, {f, f}};
        case 5:
            return {{-f, -f}, {f, -f}, {0, 0}, {-f, f}, {f, f}};
        case 6:
            return {{-f, -f}, {-f, 0}, {-f, f}, {f, -f}, {f, 0}, {f, f}};
        default:
            return {};
    }
}

namespace {

struct FaceFrame {
    Vec3 normal;
    Vec3 tangent;    // face u axis
    Vec3 bitangent;  // face v axis
};

FaceFrame MakeFaceFrame(const Vec3& normal) {
    // The helper must not be parallel to the normal, or the cross product would be zero; faces on
    // the y axis therefore use z. For normal +z the result is tangent +x and bitangent +y.
    const Vec3 helper = std::abs(normal.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Vec3 tangent = glm::normalize(glm::cross(helper, normal));
    return FaceFrame{normal, tangent, glm::cross(normal, tangent)};
}

// Appends to a mesh owned by the caller, which must outlive the builder. The constructor turns
// options into lengths once; frame_ is the only member that changes afterwards, once per face.
class DieBuilder {
public:
    DieBuilder(const DieMeshOptions& options, MeshData& mesh) : mesh_(mesh) {
        half_ = options.size * 0.5f;
        radius_ = std::clamp(options.cornerRadius, 0.01f, 0.45f) * options.size;
        flat_ = half_ - radius_;
        // Three slots, each two slotHalf_ wide, fill the flat part exactly from -flat_ to flat_.
        slotHalf_ = flat_ / 3.0f;
        // The cap keeps the rim inside its slot, leaving a flat band between pip and square edge.
        pipRadius_ = std::min(options.pipRadius * options.size, slotHalf_ * 0.85f);
        // Staying shallower than the radius keeps the bowl less than a half sphere, with its
        // centre above the face.
        pipDepth_ = std::clamp(options.pipDepth * options.size, 0.001f, pipRadius_ * 0.9f);
        // Rounds up to a multiple of 8, so 20 becomes 24. Only then does a sample direction hit
        // each square corner at 45 degrees and each side's middle.
        segments_ = std::max(8, (options.ringSegments + 7) / 8 * 8);
        roundSegments_ = std::max(1, options.roundSegments);
        pipRings_ = std::max(1, options.pipRings);
        slotRings_ = std::max(1, options.slotRings);
        // The bowl is a spherical cap: a sphere through the pip's rim, `pipDepth_` deep at the middle.
        bowlRadius_ = (pipRadius_ * pipRadius_ + pipDepth_ * pipDepth_) / (2.0f * pipDepth_);
    }

    void AddFace(const FaceFrame& frame, int value) {
        frame_ = frame;
        const std::vector<Vec2> pips = PipPlaces(value);
        for (int sy = -1; sy <= 1; ++sy) {
            for (int sx = -1; sx <= 1; ++sx) {
                const Vec2 place(static_cast<float>(sx) * 2.0f / 3.0f, static_cast<float>(sy) * 2.0f / 3.0f);
                const bool hasPip = std::any_of(
                    pips.begin(), pips.end(), [&](const Vec2& p) { return glm::length(p - place) < 1e-3f; });
                // Slot centres lie at -2/3, 0 and 2/3 of flat_, which is two slotHalf_ apart.
                AddSlot(place * flat_, hasPip);
            }
        }
        AddMargins();
    }

private:
    Vec3 OnFace(float u, float v, float height = 0.0f) const {
        return frame_.normal * (half_ + height) + frame_.tangent * u + frame_.bitangent * v;
    }

    std::uint32_t Push(const Vec3& position, const Vec3& normal, float paint) {
        Vertex v;
        v.position = position;
        v.normal = normal;
        v.paint = paint;
        const Vec3 local(glm::dot(position, frame_.tangent), glm::dot(position, frame_.bitangent), 0.0f);
        // Maps -half_..half_ to 0..1, with v flipped so that the face's upper edge has v = 0.
        v.uv = Vec2(local.x / half_ * 0.5f + 0.5f, 0.5f - local.y / half_ * 0.5f);
        mesh_.vertices.push_back(v);
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    Vec2 Direction(int k) const {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / segments_;
        return Vec2(std::cos(angle), std::sin(angle));
    }

    // Rings of `segments_` vertices; ring r joins ring r + 1 with quads, wrapping around.
    void JoinRings(std::uint32_t first, int ringCount) {
        const auto n = static_cast<std::uint32_t>(segments_);
        for (int r = 0; r + 1 < ringCount; ++r) {
            const std::uint32_t inner = first + static_cast<std::uint32_t>(r) * n;
            const std::uint32_t outer = inner + n;
            for (std::uint32_t k = 0; k < n; ++k) {
                // The last vertex joins back to the first, closing the ring without a duplicate
                // vertex. A single ring adds no quads.
                const std::uint32_t k1 = (k + 1) % n;
                mesh_.indices.insert(mesh_.indices.end(),
                                     {inner + k, outer + k, outer + k1, inner + k, outer + k1, inner + k1});
            }
        }
    }

    // One of the 3 x 3 pip places: a sunken, painted disc inside a square, or just the flat square.
    void AddSlot(const Vec2& centre, bool hasPip) {
        const int DISC_RINGS = pipRings_;
        const int SQUARE_RINGS = slotRings_;
        const size_t firstIndex = mesh_.indices.size();
        const auto n = static_cast<std::uint32_t>(segments_);
        if (!hasPip) {
            // A fan to the square's edge samples, which the neighbours and margins share.
            const std::uint32_t middle = Push(OnFace(centre.x, centre.y), frame_.normal, 0.0f);
            const auto edgeStart = static_cast<std::uint32_t>(mesh_.vertices.size());
            for (int k = 0; k < segments_; ++k) {
                const Vec2 p = centre + SquarePoint(k);
                Push(OnFace(p.x, p.y), frame_.normal, 0.0f);
            }
            for (std::uint32_t k = 0; k < n; ++k) {
                mesh_.indices.insert(mesh_.indices.end(), {middle, edgeStart + k, edgeStart + (k + 1) % n});
            }
            OrientTrianglesToNormals(mesh_, firstIndex);
            return;
        }

        const std::uint32_t middle = Push(OnFace(centre.x, centre.y, -pipDepth_), frame_.normal, 1.0f);
        const auto discStart = static_cast<std::uint32_t>(mesh_.vertices.size());
        // The sphere's centre floats above the face by its radius less the pip depth, so the
        // bowl's lowest point lies pipDepth_ below the face.
        const Vec3 sphereCentre = OnFace(centre.x, centre.y, bowlRadius_ - pipDepth_);
        for (int r = 1; r <= DISC_RINGS; ++r) {
            const float rho = pipRadius_ * static_cast<float>(r) / DISC_RINGS;
            // Depth below the face at distance rho from the middle. With pip radius 0.08 and depth
            // 0.03 the sphere radius is about 0.122; depth is 0.03 at rho 0, about 0.023 at 0.04
            // and 0 at the rim, where the flat part takes over.
            const float height =
                std::sqrt(std::max(0.0f, bowlRadius_ * bowlRadius_ - rho * rho)) - (bowlRadius_ - pipDepth_);
            for (int k = 0; k < segments_; ++k) {
                const Vec2 p = centre + Direction(k) * rho;
                const Vec3 position = OnFace(p.x, p.y, -height);
                // Normals point to the sphere's centre, so the hollow is shaded as concave.
                Push(position, glm::normalize(sphereCentre - position), 1.0f);
            }
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            mesh_.indices.insert(mesh_.indices.end(), {middle, discStart + k, discStart + (k + 1) % n});
        }
        JoinRings(discStart, DISC_RINGS);

        // The square part starts again at the rim with unpainted vertices, so paint has a sharp edge.
        const auto squareStart = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int r = 0; r <= SQUARE_RINGS; ++r) {
            const float t = static_cast<float>(r) / SQUARE_RINGS;
            for (int k = 0; k < segments_; ++k) {
                // Slides from the round rim at t = 0 to the square edge at t = 1 along the same
                // direction k, so the quads do not twist.
                const Vec2 p = centre + glm::mix(Direction(k) * pipRadius_, SquarePoint(k), t);
                Push(OnFace(p.x, p.y), frame_.normal, 0.0f);
            }
        }
        JoinRings(squareStart, SQUARE_RINGS + 1);
        OrientTrianglesToNormals(mesh_, firstIndex);
    }

    // Where direction k meets the slot's square edge, relative to the slot's centre.
    Vec2 SquarePoint(int k) const {
        const Vec2 d = Direction(k);
        // Stretches the direction until its larger component equals slotHalf_: 0 degrees gives a
        // side's middle, 45 degrees a corner.
        return d * (slotHalf_ / std::max(std::abs(d.x), std::abs(d.y)));
    }

    // Sample points along one side of the flat part: each slot's edge at the angles its rings use,
    // so the margins meet the slots vertex for vertex.
    std::vector<float> EdgeSamples() const {
        std::vector<float> samples;
        const int perSide = segments_ / 4;
        for (int slot = -1; slot <= 1; ++slot) {
            // Later slots skip k = 0, which is the previous slot's last sample; repeating it would
            // make zero-width quads.
            for (int k = (slot == -1 ? 0 : 1); k <= perSide; ++k) {
                const float angle =
                    (static_cast<float>(k) / perSide - 0.5f) * std::numbers::pi_v<float> * 0.5f;
                // The tangent gives the same spacing as SquarePoint, denser near the middle of a
                // side. With 8 segments and slotHalf_ 0.1 the samples run -0.3, -0.2, up to 0.3,
                // seven in all.
                samples.push_back(static_cast<float>(slot) * 2.0f * slotHalf_ + slotHalf_ * std::tan(angle));
            }
        }
        return samples;
    }

    // Makes a grid over all pairs of u and v, stored row by row with u running fastest, which the
    // index arithmetic below relies on.
    void AddPatch(const std::vector<float>& us, const std::vector<float>& vs) {
        const size_t firstIndex = mesh_.indices.size();
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        const Vec3 inner(flat_);
        for (float v : vs) {
            for (float u : us) {
                Vec3 p = OnFace(u, v);
                const Vec3 normal = RoundOntoCore(p, inner, radius_, frame_.normal);
                Push(p, normal, 0.0f);
            }
        }
        const auto row = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t j = 0; j + 1 < vs.size(); ++j) {
            for (std::uint32_t i = 0; i + 1 < row; ++i) {
                const std::uint32_t a = base + j * row + i;
                mesh_.indices.insert(mesh_.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
            }
        }
        OrientTrianglesToNormals(mesh_, firstIndex);
    }

    void AddMargins() {
        std::vector<float> low;
        std::vector<float> high;
        for (int i = 0; i <= roundSegments_; ++i) {
            const float t = static_cast<float>(i) / roundSegments_;
            // Both strips include the line where the flat part ends. With half_ 0.5 and radius_
            // 0.1, low runs from -0.5 to -0.4 and high from 0.4 to 0.5.
            low.push_back(-half_ + radius_ * t);
            high.push_back(flat_ + radius_ * t);
        }
        const std::vector<float> edge = EdgeSamples();
        // The four strips beside the slots take the slots' edge samples along their length; the
        // last four patches fill the corners.
        AddPatch(edge, low);
        AddPatch(edge, high);
        AddPatch(low, edge);
        AddPatch(high, edge);
        AddPatch(low, low);
        AddPatch(high, low);
        AddPatch(low, high);
        AddPatch(high, high);
    }

    MeshData& mesh_;
    FaceFrame frame_{};
    float half_ = 0.5f;
    float radius_ = 0.1f;
    float flat_ = 0.4f;
    float slotHalf_ = 0.1f;
    float pipRadius_ = 0.08f;
    int pipRings_ = 3;
    int slotRings_ = 2;
    float pipDepth_ = 0.03f;
    float bowlRadius_ = 0.1f;
    int segments_ = 24;
    int roundSegments_ = 4;
};

}  // namespace

MeshData BuildDieMesh(const DieFaceLayout& layout, const DieMeshOptions& options) {
    DieFaceLayout faces = layout;
    // A bad layout is logged and replaced as a whole, so the caller still gets a complete die.
    if (!IsValidDieFaceLayout(faces)) {
        Log::Error(
            "Die mesh: the face layout must name each of the six axes once; using the standard layout");
        faces = StandardDieFaceLayout();
    }
    MeshData mesh;
    DieBuilder builder(options, mesh);
    for (int value = 1; value <= 6; ++value) {
        builder.AddFace(MakeFaceFrame(glm::normalize(faces[static_cast<size_t>(value - 1)])), value);
    }
    return mesh;
}

}  // namespace sixdice::render
