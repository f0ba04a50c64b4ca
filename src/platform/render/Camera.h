#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {
class Scene;
}

namespace sixdice::render {

// Orthographic camera looking along its entity's forward axis (+z), with +x to the right of the
// screen and +y up. Screen points are window pixels with the origin at the top left and y down.
class Camera : public Component {
public:
    float orthographicSize = 10.0f;  // half the visible height, in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Vec4 clearColor{0.12f, 0.14f, 0.18f, 1.0f};  // sRGB
    // Bit n set: entities on layer n are drawn. Layers outside 0..31 are always drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    bool Draws(int layer) const { return layer < 0 || layer > 31 || (cullingMask >> layer & 1u) != 0; }
    // Pixel size of the screen drawn to; the renderer keeps it current for the main camera.
    Vec2 screenSize{540.0f, 960.0f};

    // World to camera: camera at the origin, looking down -z as GL expects (its forward flips sign).
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ViewProjection(const Vec2& screenSize) const;

    // Ray from the near plane through the pixel, along the camera's forward axis.
    Ray ScreenPointToRay(const Vec2& screenPoint, const Vec2& screenSize) const;
    Ray ScreenPointToRay(const Vec2& screenPoint) const { return ScreenPointToRay(screenPoint, screenSize); }
    Vec3 ScreenToWorldPoint(const Vec2& screenPoint, const Vec2& screenSize, float distance) const;
    // Pixel position of a world point; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const { return WorldToScreenPoint(world, screenSize); }

    // The first enabled camera on an active entity, in creation order; null when there is none.
    static Camera* Main(const Scene& scene);
};

}  // namespace sixdice::render
