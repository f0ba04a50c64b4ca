#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "table/TableData.h"

namespace sixdice {

// A scene on a manual clock with a physics world using the authored settings, and a floor whose
// top is at y = 0.
class TableTestScene : public ::testing::Test {
protected:
    explicit TableTestScene(double frameSeconds = 1.0 / 60.0)
        : data(*TableData::Load()), clock(frameSeconds), scene(clock, 3), world(scene, data.physics) {}

    Entity& Floor() {
        Entity& floor = scene.CreateEntity("Floor");
        floor.SetPosition(Vec3(0.0f, -0.5f, 0.0f));
        auto& collider = floor.AddComponent<BoxCollider>();
        collider.size = Vec3(40.0f, 1.0f, 40.0f);
        collider.SetMaterial(data.Material(data.floor.material));
        return floor;
    }

    Entity& Die(const Vec3& position, const Quat& rotation = IdentityQuat()) {
        return DieTemplate(data).Instantiate(scene, position, rotation);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.Tick();
        }
    }

    TableData data;
    ManualClock clock;
    Scene scene;
    PhysicsWorld world;
};

}  // namespace sixdice
