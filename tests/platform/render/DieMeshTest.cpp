/*
 * Judges generated meshes by their geometry, without drawing them. CountPipsPerAxis recovers the
 * pips of a die from its painted triangles and AxisKey turns a layout direction into the same face
 * key, so the two can be compared; EnclosedVolume shows whether a surface is closed and faces
 * outward. The same volume check serves the coarse die, the rounded box and mesh appending. Layout
 * validation, pip positions and the mesh error reports are tested directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/DieMesh.h"
#include "platform/render/ShapeMeshes.h"

namespace sixdice::render {
namespace {

// Pips found on each outward axis of a die mesh, read from the geometry alone: painted triangles
// are grouped by the face they sit on, then joined into pips when they touch.
std::map<int, int> CountPipsPerAxis(const MeshData& mesh) {
    // The axis field is a face key from 0 to 5: twice the coordinate index, plus 1 on the positive
    // side. Thus -x is 0, +x is 1 and +z is 5.
    struct Piece {
        int axis;
        Vec3 centre;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[i]];
        const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        // All three corners must be painted, so a triangle that joins a pip to the plain body is
        // left out and cannot link two pips.
        if (a.paint < 0.5f || b.paint < 0.5f || c.paint < 0.5f) {
            continue;
        }
        const Vec3 centre = (a.position + b.position + c.position) / 3.0f;
        // A pip lies close to its face, so the largest coordinate of the triangle's centre names
        // that face. A centre of (0.1, -0.48, 0.2) gives index 1 on the negative side, which is
        // key 2.
        int axis = 0;
        for (int k = 1; k < 3; ++k) {
            if (std::abs(centre[k]) > std::abs(centre[axis])) {
                axis = k;
            }
        }
        pieces.push_back({axis * 2 + (centre[axis] > 0.0f ? 1 : 0), centre});
    }
    // Single linkage: neighbouring triangles of one pip are much closer than two pips ever are.
    std::vector<size_t> group(pieces.size());
    // Each triangle starts as its own group, and an entry that points to itself is a root.
    for (size_t i = 0; i < pieces.size(); ++i) {
        group[i] = i;
    }
    auto root = [&](size_t i) {
        while (group[i] != i) {
            // Pointing entries at their grandparent while walking up shortens the path for later
            // lookups without changing which root is reached.
            i = group[i] = group[group[i]];
        }
        return i;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            // The face must match as well, or pips near a shared edge could merge. The limit is an
            // absolute length that does not scale with the die, so it suits the default-sized dice
            // passed in here; a much larger or smaller die would need another value.
            if (pieces[i].axis == pieces[j].axis &&
                glm::length(pieces[i].centre - pieces[j].centre) < 0.05f) {
                // Roots are joined rather than the triangles themselves, so two groups merge
                // whole. If both already share a root this changes nothing.
                group[root(i)] = root(j);
            }
        }
    }
    std::map<int, std::set<size_t>> pipsPerAxis;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Roots are looked up after all joins are done, so triangles of one pip give one value and
        // the set's size is the pip count. A face without paint gets no entry at all.
        pipsPerAxis[pieces[i].axis].insert(root(i));
    }
    std::map<int, int> counts;
    for (const auto& [axis, pips] : pipsPerAxis) {
        counts[axis] = static_cast<int>(pips.size());
    }
    return counts;
}

// Uses the same numbering as Piece::axis: (0, 0, 1) gives 5 and (-1, 0, 0) gives 0. A direction
// with no component beyond 0.5 gives -1, which matches no face.
int AxisKey(const Vec3& direction) {
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) > 0.5f) {
            return axis * 2 + (direction[axis] > 0.0f ? 1 : 0);
        }
    }
    return -1;
}

// Volume by the divergence theorem: positive and close to the box only when every triangle faces out
// and the surface has no holes.
float EnclosedVolume(const MeshData& mesh) {
    float volume = 0.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vec3& a = mesh.vertices[mesh.indices[i]].position;
        const Vec3& b = mesh.vertices[mesh.indices[i + 1]].position;
        const Vec3& c = mesh.vertices[mesh.indices[i + 2]].position;
        // This is the signed volume of the tetrahedron from the origin to the triangle. Swapping
        // two corners flips the sign, so a triangle facing inward subtracts from the total.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0f;
    }
    return volume;
}

TEST(DieMesh, EachValueHasItsPipCountOnTheFaceItsDirectionNames) {
    const std::vector<DieFaceLayout> layouts{
        StandardDieFaceLayout(),
        // Another valid table: the model must follow whatever table it is given.
        {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, -1, 0)},
    };
    for (const DieFaceLayout& layout : layouts) {
        const std::map<int, int> counts = CountPipsPerAxis(BuildDieMesh(layout));
        for (int value = 1; value <= 6; ++value) {
            // The layout is indexed by value minus one, so the direction for one pip is entry 0.
            const int axis = AxisKey(layout[static_cast<size_t>(value - 1)]);
            // This must stop the test, because the lookup with at() below throws for a missing
            // face.
            ASSERT_TRUE(counts.contains(axis)) << "no pips on the face of value " << value;
            EXPECT_EQ(counts.at(axis), value) << "face of value " << value;
        }
        EXPECT_EQ(counts.size(), 6u);
    }
}

TEST(DieMesh, StandardLayoutPutsOppositeFacesAtSeven) {
    const DieFaceLayout layout = StandardDieFaceLayout();
    EXPECT_TRUE(IsValidDieFaceLayout(layout));
    for (int value = 1; value <= 6; ++value) {
        // The index is the opposite value, 7 - value, less one for the zero-based table: for value
        // 2 it is entry 4, which holds five.
        const Vec3 opposite = layout[static_cast<size_t>(7 - value - 1)];
        EXPECT_LT(glm::length(layout[static_cast<size_t>(value - 1)] + opposite), 1e-6f) << value;
    }
    // Opposite sums alone would also accept a mirrored die. Fixing the sides of one, two and three
    // settles the other three and the die's handedness.
    EXPECT_EQ(layout[0], Vec3(0, 0, 1));
    EXPECT_EQ(layout[1], Vec3(-1, 0, 0));
    EXPECT_EQ(layout[2], Vec3(0, 1, 0));
}

TEST(DieMesh, PipsAreSunkenBelowTheFaceAndTheBodyStaysInsideTheCube) {
    DieMeshOptions options;
    // A cube of size 2 has its faces at distance 1 from the centre, so 1 minus a vertex's largest
    // coordinate is its depth below the nearest face.
    options.size = 2.0f;
    const MeshData mesh = BuildDieMesh(StandardDieFaceLayout(), options);
    float deepest = 0.0f;
    for (const Vertex& v : mesh.vertices) {
        const float outermost =
            std::max({std::abs(v.position.x), std::abs(v.position.y), std::abs(v.position.z)});
        EXPECT_LE(outermost, 1.0f + 1e-4f);
        if (v.paint > 0.5f) {
            deepest = std::max(deepest, 1.0f - outermost);
        }
    }
    // The option is a fraction of the die's size, so the expected depth here is twice pipDepth.
    EXPECT_NEAR(deepest, options.pipDepth * options.size, 1e-3f);
}

TEST(DieMesh, SurfaceIsClosedAndFacesOutward) {
    DieMeshOptions options;
    options.size = 1.0f;
    const MeshData mesh = BuildDieMesh(StandardDieFaceLayout(), options);
    // Must come before the volume, which follows the indices without checking their range.
    ASSERT_EQ(mesh.Problem(), nullptr);
    const float volume = EnclosedVolume(mesh);
    // Rounded edges and 21 pips take a few percent off the unit cube.
    EXPECT_GT(volume, 0.9f);
    EXPECT_LT(volume, 1.0f);
}

TEST(DieMesh, FarDetailIsTheSameClosedDieInAFractionOfTheTriangles) {
    const DieMeshOptions near;
    const MeshData detailed = BuildDieMesh(StandardDieFaceLayout(), near);
    const MeshData far = BuildDieMesh(StandardDieFaceLayout(), near.FarDetail());
    ASSERT_EQ(far.Problem(), nullptr);
    // Multiplying the coarse count avoids the rounding of an integer division; the coarse die must
    // have less than a fifth of the triangles.
    EXPECT_LT(far.TriangleCount() * 5, detailed.TriangleCount());
    EXPECT_LE(far.TriangleCount(), 2000u);
    EXPECT_GT(EnclosedVolume(far), 0.9f);
    const std::map<int, int> counts = CountPipsPerAxis(far);
    for (int value = 1; value <= 6; ++value) {
        // The coarse pips must still be found by the same 0.05 linking distance, so this also
        // limits how large their triangles can grow.
        EXPECT_EQ(counts.at(AxisKey(StandardDieFaceLayout()[static_cast<size_t>(value - 1)])), value);
    }
}

TEST(DieMesh, InvalidLayoutIsLoggedAndTheStandardLayoutIsUsed) {
    DieFaceLayout broken = StandardDieFaceLayout();
    broken[5] = broken[0];  // two faces on the same side
    EXPECT_FALSE(IsValidDieFaceLayout(broken));
    // Capturing starts after the direct validity check, so the single error counted below comes
    // from building the mesh.
    LogCapture log;
    const MeshData mesh = BuildDieMesh(broken);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    const std::map<int, int> counts = CountPipsPerAxis(mesh);
    const DieFaceLayout standard = StandardDieFaceLayout();
    for (int value = 1; value <= 6; ++value) {
        EXPECT_EQ(counts.at(AxisKey(standard[static_cast<size_t>(value - 1)])), value);
    }
}

TEST(DieMesh, NotAxesAreNotALayout) {
    DieFaceLayout tilted = StandardDieFaceLayout();
    // The vector still has length 1 and points mostly up, so a check of length or of the nearest
    // axis alone would accept it.
    tilted[2] = glm::normalize(Vec3(0.1f, 1.0f, 0.0f));
    EXPECT_FALSE(IsValidDieFaceLayout(tilted));
}

TEST(PipPlaces, FollowRealDice) {
    for (int value = 1; value <= 6; ++value) {
        const std::vector<Vec2> places = PipPlaces(value);
        ASSERT_EQ(static_cast<int>(places.size()), value);
        // Odd values have the middle pip, even ones never do; every layout is point-symmetric.
        const bool hasMiddle =
            std::any_of(places.begin(), places.end(), [](Vec2 p) { return glm::length(p) < 1e-6f; });
        EXPECT_EQ(hasMiddle, value % 2 == 1) << value;
        for (const Vec2& p : places) {
            // The middle pip is its own mirror image, so it passes without a partner.
            const bool mirrored =
                std::any_of(places.begin(), places.end(), [&](Vec2 q) { return glm::length(p + q) < 1e-6f; });
            EXPECT_TRUE(mirrored) << value;
        }
    }
    EXPECT_TRUE(PipPlaces(0).empty());
    EXPECT_TRUE(PipPlaces(7).empty());
}

TEST(RoundedBox, EnclosesItsSizeMinusTheRoundedEdges) {
    const MeshData box = BuildRoundedBox(Vec3(4.0f, 1.0f, 2.0f), 0.25f, 4);
    // The bounds start inside out, so the first vertex replaces both.
    Vec3 low(1e9f);
    Vec3 high(-1e9f);
    for (const Vertex& v : box.vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    EXPECT_NEAR(high.x - low.x, 4.0f, 1e-4f);
    EXPECT_NEAR(high.y - low.y, 1.0f, 1e-4f);
    EXPECT_NEAR(high.z - low.z, 2.0f, 1e-4f);
    const float volume = EnclosedVolume(box);
    // The sharp box would hold 4 * 1 * 2 = 8. Rounding with radius 0.25 removes about 0.36 of
    // that, and a box left sharp would fail the upper limit.
    EXPECT_GT(volume, 7.5f);
    EXPECT_LT(volume, 8.0f);
}

TEST(MeshData, AppendMovesVerticesAndKeepsMirroredCopiesFacingOut) {
    const MeshData box = BuildRoundedBox(Vec3(1.0f), 0.1f, 2);
    MeshData both;
    both.Append(box, glm::translate(Mat4(1.0f), Vec3(5.0f, 0.0f, 0.0f)));
    // A negative scale on one axis reverses the winding of triangles. If Append did not turn them
    // back, this copy's volume would cancel the first one's and the sum would be near 0 instead of
    // double.
    both.Append(box, glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(both.vertices.size(), box.vertices.size() * 2);
    EXPECT_NEAR(EnclosedVolume(both), 2.0f * EnclosedVolume(box), 1e-3f);
    EXPECT_EQ(both.Problem(), nullptr);
}

TEST(MeshData, ProblemsAreNamed) {
    MeshData empty;
    EXPECT_NE(empty.Problem(), nullptr);
    MeshData partial = BuildQuad();
    // A quad has two triangles and six indices; with five, the last triangle is incomplete.
    partial.indices.pop_back();
    EXPECT_NE(partial.Problem(), nullptr);
    MeshData outOfRange = BuildQuad();
    outOfRange.indices[0] = 99;
    EXPECT_NE(outOfRange.Problem(), nullptr);
    EXPECT_EQ(BuildQuad().Problem(), nullptr);
}

}  // namespace
}  // namespace sixdice::render
