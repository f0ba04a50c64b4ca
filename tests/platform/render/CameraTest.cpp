/*
 * Checks an orthographic camera in both directions: pixels to rays and world points, and world
 * points back to pixels and clip space. The fixture places cameras in a real scene, and expected
 * values come from hand geometry or from sending a result back through the inverse call. Screen
 * pixels start at the top left with y growing downward, which is why the top of the screen is y =
 * 0 throughout.
 */
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"

namespace sixdice::render {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // Every call adds another entity, so the order of calls is the creation order that the test of
    // Camera::Main relies on.
    Camera& MakeCamera(const Vec3& position, const Vec3& eulerDegrees, float size) {
        Entity& entity = scene.CreateEntity("Camera");
        entity.SetLocalPosition(position);
        entity.SetLocalRotation(EulerDegrees(eulerDegrees));
        auto& camera = entity.AddComponent<Camera>();
        camera.orthographicSize = size;
        return camera;
    }

    // The scene is built from this clock, so the clock has to be declared first; it is then also
    // destroyed last.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    const Vec2 screen{540.0f, 960.0f};
};

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndRunAlongTheViewForPixelsAcrossTheScreen) {
    // Looking straight down: screen right is world +x and screen top is world +z.
    Camera& camera = MakeCamera(Vec3(2.0f, 50.0f, 3.0f), Vec3(90.0f, 0.0f, 0.0f), 10.0f);
    camera.nearClip = 0.5f;
    // The size 10 is half the visible height, and the width follows the screen's shape: 10 * 540 /
    // 960 = 5.625.
    const float halfWidth = 10.0f * 540.0f / 960.0f;
    struct Case {
        Vec2 pixel;
        Vec3 origin;
    };
    // All origins lie at y = 50 - 0.5 = 49.5, the near plane. Pixel (135, 720) is halfway from the
    // centre to the left edge, giving x = 2 - 2.8125, and halfway from the centre to the bottom,
    // giving z = 3 - 5 = -2.
    const Case cases[] = {
        {{270.0f, 480.0f}, {2.0f, 49.5f, 3.0f}},
        {{0.0f, 0.0f}, {2.0f - halfWidth, 49.5f, 13.0f}},
        {{540.0f, 960.0f}, {2.0f + halfWidth, 49.5f, -7.0f}},
        {{540.0f, 0.0f}, {2.0f + halfWidth, 49.5f, 13.0f}},
        {{135.0f, 720.0f}, {2.0f - halfWidth * 0.5f, 49.5f, -2.0f}},
    };
    for (const Case& c : cases) {
        const Ray ray = camera.ScreenPointToRay(c.pixel, screen);
        ExpectNear(ray.origin, c.origin);
        // The direction is the same for all pixels, since orthographic rays are parallel and
        // differ in origin alone.
        ExpectNear(ray.direction, Vec3(0.0f, -1.0f, 0.0f));
    }
}

TEST_F(CameraTest, TiltedCameraRayThroughAnObjectsPixelPassesThroughTheObject) {
    Camera& camera = MakeCamera(Vec3(-40.0f, 60.0f, -45.0f), Vec3(58.0f, 10.0f, 0.0f), 23.6f);
    const Vec3 targets[] = {Vec3(0.0f, 0.9f, 0.0f), Vec3(-6.5f, 0.9f, 8.0f), Vec3(7.0f, 2.0f, -11.0f)};
    for (const Vec3& target : targets) {
        const Vec3 pixel = camera.WorldToScreenPoint(target, screen);
        const Ray ray = camera.ScreenPointToRay(Vec2(pixel), screen);
        // With a unit direction this is the distance along the ray to the point nearest the
        // target, so that point equals the target only if the ray passes through it.
        const float along = glm::dot(target - ray.origin, ray.direction);
        EXPECT_GT(along, 0.0f);
        ExpectNear(ray.GetPoint(along), target, 1e-3f);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    Camera& camera = MakeCamera(Vec3(1.0f, 20.0f, -30.0f), Vec3(60.0f, 0.0f, 0.0f), 23.6f);
    for (const Vec2 pixel : {Vec2(0.0f), Vec2(12.5f, 900.0f), Vec2(539.0f, 3.0f)}) {
        // The third argument is a depth, which WorldToScreenPoint must hand back as z = 40 next to
        // the pixel.
        const Vec3 world = camera.ScreenToWorldPoint(pixel, screen, 40.0f);
        const Vec3 back = camera.WorldToScreenPoint(world, screen);
        // One pixel covers 47.2 / 960, about 0.049 units, so this tolerance is about 0.0005 units
        // in the world.
        EXPECT_NEAR(back.x, pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, pixel.y, 1e-2f);
        EXPECT_NEAR(back.z, 40.0f, 1e-3f);
    }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
    Camera& camera = MakeCamera(Vec3(0.0f), Vec3(0.0f), 23.6f);
    const Ray top = camera.ScreenPointToRay(Vec2(270.0f, 0.0f), screen);
    const Ray bottom = camera.ScreenPointToRay(Vec2(270.0f, 960.0f), screen);
    EXPECT_NEAR(top.origin.y - bottom.origin.y, 47.2f, 1e-3f);
    // The projection maps the same extent to clip space.
    const Mat4 viewProj = camera.ViewProjection(screen);
    const Vec4 clipTop = viewProj * Vec4(0.0f, 23.6f, 10.0f, 1.0f);
    // The right edge is at 23.6 * 540 / 960 = 13.275. An orthographic projection leaves w at 1, so
    // clip values can be compared without dividing.
    const Vec4 clipRight = viewProj * Vec4(23.6f * 0.5625f, 0.0f, 10.0f, 1.0f);
    EXPECT_NEAR(clipTop.y, 1.0f, 1e-5f);
    EXPECT_NEAR(clipRight.x, 1.0f, 1e-5f);
    // Farther along the camera's forward is deeper.
    const Vec4 nearer = viewProj * Vec4(0.0f, 0.0f, 10.0f, 1.0f);
    const Vec4 farther = viewProj * Vec4(0.0f, 0.0f, 20.0f, 1.0f);
    EXPECT_LT(nearer.z, farther.z);
}

TEST_F(CameraTest, ZeroSizedScreenGivesAFiniteRay) {
    Camera& camera = MakeCamera(Vec3(0.0f), Vec3(0.0f), 5.0f);
    // A plain division by this width or height would give infinity or NaN, which would then spread
    // into the ray's origin.
    const Ray ray = camera.ScreenPointToRay(Vec2(10.0f, 10.0f), Vec2(0.0f));
    EXPECT_TRUE(std::isfinite(ray.origin.x) && std::isfinite(ray.origin.y));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveEntity) {
    EXPECT_EQ(Camera::Main(scene), nullptr);
    Camera& inactive = MakeCamera(Vec3(0.0f), Vec3(0.0f), 1.0f);
    inactive.GetEntity().SetActive(false);
    Camera& disabled = MakeCamera(Vec3(0.0f), Vec3(0.0f), 2.0f);
    disabled.SetEnabled(false);
    Camera& live = MakeCamera(Vec3(0.0f), Vec3(0.0f), 3.0f);
    // This camera qualifies too, so the result shows that the earlier of two usable cameras wins.
    MakeCamera(Vec3(0.0f), Vec3(0.0f), 4.0f);
    EXPECT_EQ(Camera::Main(scene), &live);
}

}  // namespace
}  // namespace sixdice::render
