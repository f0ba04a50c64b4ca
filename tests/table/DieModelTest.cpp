/*
 * Checks the die's visible model against the face table that the physics code reads values from,
 * so that the pips on top match the value that is read. It also checks that opposite faces add up
 * to seven.
 */
#include "table/DieModel.h"

#include <gtest/gtest.h>

#include "table/DiePhysicsHandler.h"

namespace sixdice {
namespace {

TEST(DieModelTest, EachFaceCarriesItsPipsOnTheSideTheFaceTableNames) {
    constexpr float SIZE = 1.5f;
    for (int value = 1; value <= 6; ++value) {
        const DieRotationData& row = DiePhysicsHandler::DIE_ROTATIONS[static_cast<size_t>(value - 1)];
        const DieFaceModel& face = DieModel::Faces()[static_cast<size_t>(value - 1)];
        EXPECT_EQ(face.value, value);
        EXPECT_EQ(face.normal, row.sensorDirection);
        // A direction with a part along the normal would point out of the face plane, so both must
        // be at right angles to it.
        EXPECT_NEAR(glm::dot(face.across, face.normal), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(face.along, face.normal), 0.0f, 1e-6f);
        const std::vector<Vec3> pips = DieModel::PipCentres(value, SIZE);
        ASSERT_EQ(static_cast<int>(pips.size()), value);
        for (const Vec3& pip : pips) {
            EXPECT_NEAR(glm::dot(pip, row.sensorDirection), SIZE / 2.0f, 1e-5f) << "on the face plane";
            // Turned by the row's aligned rotation, the pips sit on top of the die.
            EXPECT_NEAR((row.alignedQuaternion * pip).y, SIZE / 2.0f, 1e-4f) << "value " << value;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_LE(std::abs(pip[axis]), SIZE / 2.0f + 1e-5f);
            }
        }
    }
    // The values just outside 1 to 6 must give an empty list.
    EXPECT_TRUE(DieModel::PipCentres(0, SIZE).empty());
    EXPECT_TRUE(DieModel::PipCentres(7, SIZE).empty());
}

TEST(DieModelTest, OppositeFacesAddUpToSeven) {
    for (const DieFaceModel& face : DieModel::Faces()) {
        for (const DieFaceModel& other : DieModel::Faces()) {
            // A dot product near -1 means the normals point opposite ways. Each pair is met twice,
            // once from either face.
            if (glm::dot(face.normal, other.normal) < -0.99f) {
                EXPECT_EQ(face.value + other.value, 7);
            }
        }
    }
}

}  // namespace
}  // namespace sixdice
