/*
 * Maps between world space, the camera's local space and window pixels for an orthographic view.
 * Rendering takes the matrix path, projection times view; picking and placement use the entity's
 * position and rotation directly, with the same half height and aspect, so both paths must change
 * together.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"

namespace sixdice::render {

namespace {

// An empty screen gives 1 instead of a division by zero; 540 x 960 gives 0.5625.
float SafeAspect(const Vec2& screenSize) {
    return screenSize.y > 0.0f && screenSize.x > 0.0f ? screenSize.x / screenSize.y : 1.0f;
}

}  // namespace

Mat4 Camera::ViewMatrix() const {
    const Entity& entity = GetEntity();
    // Camera space keeps +x right and +y up; the flip of z turns "forward" into GL's -z.
    const Mat4 cameraToWorld =
        glm::translate(Mat4(1.0f), entity.Position()) * glm::mat4_cast(entity.Rotation());
    const Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    // The flip comes after the inverse: a point 5 units ahead has local z 5 and ends at -5. Entity
    // scale plays no part.
    return flipZ * glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Size 10 at aspect 0.5625 shows 20 units of height and 11.25 of width.
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect;
    return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
}

Mat4 Camera::ViewProjection(const Vec2& screenSize) const {
    return ProjectionMatrix(SafeAspect(screenSize)) * ViewMatrix();
}

Vec3 Camera::ScreenToWorldPoint(const Vec2& screenPoint, const Vec2& screenSize, float distance) const {
    const float aspect = SafeAspect(screenSize);
    const float width = screenSize.x > 0.0f ? screenSize.x : 1.0f;
    const float height = screenSize.y > 0.0f ? screenSize.y : 1.0f;
    // Pixel centres are not special: pixel (0, 0) is the top-left corner of the screen.
    const float ndcX = screenPoint.x / width * 2.0f - 1.0f;
    // Pixel y grows downwards, so row 0 maps to +1 and the bottom edge to -1.
    const float ndcY = 1.0f - screenPoint.y / height * 2.0f;
    const Entity& entity = GetEntity();
    const Vec3 local(ndcX * orthographicSize * aspect, ndcY * orthographicSize, distance);
    return entity.Position() + entity.Rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vec2& screenPoint, const Vec2& screenSize) const {
    // Rays are parallel: the pixel moves only the origin, never the direction.
    return Ray{ScreenToWorldPoint(screenPoint, screenSize, nearClip), glm::normalize(GetEntity().Forward())};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const {
    const Entity& entity = GetEntity();
    // Undoes translation, then rotation, the reverse of ScreenToWorldPoint. Nothing is clipped, so
    // a point behind the camera comes back with negative z.
    const Vec3 local = glm::inverse(entity.Rotation()) * (world - entity.Position());
    const float aspect = SafeAspect(screenSize);
    const float ndcX = local.x / (orthographicSize * aspect);
    const float ndcY = local.y / orthographicSize;
    return Vec3((ndcX + 1.0f) * 0.5f * screenSize.x, (1.0f - ndcY) * 0.5f * screenSize.y, local.z);
}

Camera* Camera::Main(const Scene& scene) {
    for (const auto& entity : scene.Entities()) {
        if (entity->IsDestroyed() || !entity->ActiveInHierarchy()) {
            continue;
        }
        for (Camera* camera : entity->GetComponents<Camera>()) {
            if (camera->Enabled()) {
                return camera;
            }
        }
    }
    return nullptr;
}

}  // namespace sixdice::render
