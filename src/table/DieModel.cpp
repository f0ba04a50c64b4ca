/*
 * Builds the pip positions of each face from DIE_ROTATIONS, so the drawn die and the value read
 * from it come from one table. BuildFaces makes a pair of in-plane axes for each face, and
 * PipCentres scales the flat layouts onto a cube of the asked size.
 */
#include "table/DieModel.h"

#include <cmath>

#include "table/DiePhysicsHandler.h"

namespace sixdice {

namespace {
std::vector<Vec2> PipLayout(int value) {
    switch (value) {
        case 1:
            return {{0, 0}};
        case 2:
            return {{-1, -1}, {1, 1}};
        case 3:
            return {{-1, -1}, {0, 0}, {1, 1}};
        case 4:
            return {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        case 5:
            return {{-1, -1}, {-1, 1}, {0, 0}, {1, -1}, {1, 1}};
        case 6:
            return {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
        default:
            return {};
    }
}

std::array<DieFaceModel, 6> BuildFaces() {
    std::array<DieFaceModel, 6> faces;
    for (size_t i = 0; i < faces.size(); ++i) {
        const DieRotationData& row = DiePhysicsHandler::DIE_ROTATIONS[i];
        DieFaceModel& face = faces[i];
        face.value = row.value;
        face.normal = row.sensorDirection;
        // The helper must not be parallel to the normal: for value 3 the normal is up, and up
        // crossed with up is zero, which cannot be normalised.
        const Vec3 helper = std::abs(face.normal.y) < 0.9f ? VEC_UP : VEC_FORWARD;
        face.across = glm::normalize(glm::cross(helper, face.normal));
        face.along = glm::cross(face.normal, face.across);
        face.pips = PipLayout(row.value);
    }
    return faces;
}
}  // namespace

const std::array<DieFaceModel, 6>& DieModel::Faces() {
    static const std::array<DieFaceModel, 6> faces = BuildFaces();
    return faces;
}

std::vector<Vec3> DieModel::PipCentres(int value, float dieSize) {
    if (value < 1 || value > 6) {
        return {};
    }
    const DieFaceModel& face = Faces()[static_cast<size_t>(value - 1)];
    const float half = 0.5f * dieSize;
    std::vector<Vec3> centres;
    for (const Vec2& pip : face.pips) {
        // With dieSize 1, half is 0.5, so value 2 has its pips 0.5 out along the normal and 0.25
        // from the face centre on both in-plane axes.
        centres.push_back(face.normal * half +
                          (face.across * pip.x + face.along * pip.y) * (PIP_SPREAD * half));
    }
    return centres;
}

}  // namespace sixdice
