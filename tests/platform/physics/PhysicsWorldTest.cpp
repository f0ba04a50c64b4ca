/*
 * Drives a physics world frame by frame through a scene with a manual clock and checks where
 * bodies end up, when they sleep, which events arrive and what rays hit. The fixture holds clock,
 * scene and world; tests place boxes with StaticBox, Floor and Body and then call Frames, whose
 * scene ticks also run the physics steps. Results are read back from entity positions, body
 * velocities, raycasts or listener components that log their callbacks. Data flows both ways: code
 * moves an entity and the body follows, while a step moves the body and the entity follows.
 */
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsListener.h"
#include "platform/physics/RigidBody.h"

namespace sixdice {
namespace {

// Being a component puts it on an entity, and being a listener gets it that entity's physics
// events. Enters and exits go into one list so that their order can be checked.
class Recorder : public Component, public PhysicsListener {
public:
    std::vector<std::string> events;
    // Copies of the collisions, so that velocity and normal can be examined after the frames have
    // run.
    std::vector<Collision> enters;
    // Just a count, since a lasting contact would flood the event list.
    int stays = 0;

    void OnCollisionEnter(const Collision& c) override {
        events.push_back("enter:" + c.other->name);
        enters.push_back(c);
    }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision& c) override { events.push_back("exit:" + c.other->name); }
    void OnTriggerEnter(BoxCollider& other) override {
        events.push_back("trigger-enter:" + other.GetEntity().name);
    }
    void OnTriggerExit(BoxCollider& other) override {
        events.push_back("trigger-exit:" + other.GetEntity().name);
    }
};

class PhysicsWorldTest : public ::testing::Test {
protected:
    // One tick is a sixtieth of a second, which at normal time scale gives one physics step per
    // frame. The declaration order matters: the scene is built on the clock and the world on the
    // scene, and they are destroyed in reverse.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock, 7};
    PhysicsWorld world{scene, Settings()};

    // Static because the initializer of `world` calls it while the fixture is still being
    // constructed.
    static PhysicsSettings Settings() {
        PhysicsSettings s;
        s.sleepDelay = 0.3f;
        s.sleepLinearVelocity = 0.2f;
        s.sleepAngularVelocity = 0.3f;
        return s;
    }

    // Without a RigidBody the box stays where it is put, yet it still collides and can be hit by
    // rays. The position is its centre.
    Entity& StaticBox(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false) {
        Entity& e = scene.CreateEntity(name);
        e.SetPosition(position);
        auto& collider = e.AddComponent<BoxCollider>();
        collider.size = size;
        collider.isTrigger = trigger;
        return e;
    }

    // The centre lies at -0.5 and the height is 1, so the top face is at y = 0. A unit box at rest
    // on it has its centre at 0.5, the height that several tests expect.
    Entity& Floor() { return StaticBox("floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 40.0f)); }

    // Makes a cube that can move. It returns the body; the entity is reached through GetEntity.
    RigidBody& Body(const std::string& name, const Vec3& position, float mass = 1.0f, float size = 1.0f) {
        Entity& e = scene.CreateEntity(name);
        e.SetPosition(position);
        e.AddComponent<BoxCollider>().size = Vec3(size);
        auto& body = e.AddComponent<RigidBody>();
        body.SetMass(mass);
        return body;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.Tick();
        }
    }
};

TEST_F(PhysicsWorldTest, StepsAtFixedRateFromScaledTime) {
    Frames(60);
    EXPECT_EQ(world.StepCount(), 60u);
    scene.SetTimeScale(0.0f);
    Frames(10);
    EXPECT_EQ(world.StepCount(), 60u);
    // Ten frames at half speed add up to five sixtieths of a second, hence five more steps: 60 + 5
    // = 65.
    scene.SetTimeScale(0.5f);
    Frames(10);
    EXPECT_EQ(world.StepCount(), 65u);
}

TEST_F(PhysicsWorldTest, DroppedBoxLandsOnFloorAndFallsAsleep) {
    Floor();
    RigidBody& box = Body("box", Vec3(0.0f, 3.0f, 0.0f));
    Frames(5);
    EXPECT_LT(box.GetEntity().Position().y, 3.0f) << "the entity follows the body";
    EXPECT_FALSE(box.IsSleeping());
    // Three seconds leave time to fall 2.5 units, settle and then stay still long enough to fall
    // asleep.
    Frames(180);
    EXPECT_NEAR(box.GetEntity().Position().y, 0.5f, 0.05f);
    EXPECT_TRUE(box.IsSleeping());
}

TEST_F(PhysicsWorldTest, ImpulsesAreMomentumAndVelocityChangesIgnoreMass) {
    RigidBody& heavy = Body("heavy", Vec3(0.0f, 10.0f, 0.0f), 4.0f);
    heavy.SetUseGravity(false);
    heavy.AddImpulse(Vec3(8.0f, 0.0f, 0.0f));
    // An impulse is divided by the mass: 8 / 4 = 2. The velocity change below goes in undivided.
    EXPECT_NEAR(heavy.Velocity().x, 2.0f, 1e-4f);
    heavy.AddVelocityChange(Vec3(0.0f, 0.0f, 3.0f));
    EXPECT_NEAR(heavy.Velocity().z, 3.0f, 1e-4f);
    // A unit cube of mass 4 has inertia 4/6 about each axis.
    heavy.AddAngularImpulse(Vec3(0.0f, 2.0f, 0.0f));
    // Angular impulse over inertia: 2 / (4/6) = 3.
    EXPECT_NEAR(heavy.AngularVelocity().y, 3.0f, 1e-3f);
    heavy.AddAngularVelocityChange(Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(heavy.AngularVelocity().x, 1.0f, 1e-4f);
    Frames(60);
    // One second at 2 units per second; the spin does not affect the path of the centre.
    EXPECT_NEAR(heavy.GetEntity().Position().x, 2.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, DragSlowsAsGameToolsDefineIt) {
    RigidBody& body = Body("body", Vec3(0.0f));
    body.SetUseGravity(false);
    body.SetDrag(2.0f);
    body.SetVelocity(Vec3(10.0f, 0.0f, 0.0f));
    Frames(60);
    // Each step divides the velocity by 1 + drag * dt, that is by 1 + 2/60, which leaves about
    // 1.40 after 60 steps. Multiplying by 1 - 2/60 instead would leave about 1.31, outside the
    // tolerance.
    const float expected = 10.0f * static_cast<float>(std::pow(1.0 / (1.0 + 2.0 / 60.0), 60.0));
    EXPECT_NEAR(body.Velocity().x, expected, 0.05f);
}

TEST_F(PhysicsWorldTest, KinematicBodyIgnoresForcesAndSleepsUnlessMoved) {
    Floor();
    RigidBody& body = Body("locked", Vec3(0.0f, 5.0f, 0.0f));
    body.SetKinematic(true);
    // The impulse is dropped and not stored: when the body is unlocked further down, it falls to
    // the floor instead of shooting up.
    body.AddImpulse(Vec3(0.0f, 100.0f, 0.0f));
    Frames(30);
    EXPECT_EQ(body.GetEntity().Position(), Vec3(0.0f, 5.0f, 0.0f));
    EXPECT_TRUE(body.IsSleeping()) << "a locked body at rest reports itself asleep";

    body.GetEntity().SetPosition(Vec3(1.0f, 5.0f, 0.0f));
    EXPECT_FALSE(body.IsSleeping()) << "moved by code since the last step";
    // This step takes in the new position, so the body counts as moving during it. The next step
    // sees no change, and the body reports sleep again.
    Frames(1);
    EXPECT_FALSE(body.IsSleeping()) << "moved during the last step";
    Frames(1);
    EXPECT_TRUE(body.IsSleeping());

    body.SetKinematic(false);
    EXPECT_FALSE(body.IsSleeping());
    Frames(120);
    EXPECT_NEAR(body.GetEntity().Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsWorldTest, SleepStopsABodyInTheAir) {
    RigidBody& body = Body("body", Vec3(0.0f, 5.0f, 0.0f));
    Frames(1);
    // The frame before has given the body some downward speed. Sleep must discard it and also keep
    // gravity off, or the body would sink well below 5 in the following 30 frames.
    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    Frames(30);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_NEAR(body.GetEntity().Position().y, 5.0f, 0.01f);
    body.AddImpulse(Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(body.IsSleeping()) << "an impulse wakes the body";
}

TEST_F(PhysicsWorldTest, CodeMovesTheBodyAndTheStepMovesTheEntity) {
    RigidBody& body = Body("body", Vec3(0.0f, 5.0f, 0.0f));
    body.SetUseGravity(false);
    const Quat turned = EulerDegrees(Vec3(0.0f, 90.0f, 0.0f));
    body.GetEntity().SetPositionAndRotation(Vec3(3.0f, 4.0f, 5.0f), turned);
    body.SetVelocity(Vec3(6.0f, 0.0f, 0.0f));
    Frames(10);
    // Ten frames at 6 units per second cover one unit, from 3 to 4.
    EXPECT_NEAR(body.GetEntity().Position().x, 4.0f, 1e-3f);
    EXPECT_NEAR(body.GetEntity().Position().z, 5.0f, 1e-3f);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // both mean that the turn was kept.
    EXPECT_NEAR(std::abs(glm::dot(body.GetEntity().Rotation(), turned)), 1.0f, 1e-4f);
    EXPECT_NEAR(body.Velocity().x, 6.0f, 1e-3f) << "a teleport keeps the velocity";
}

TEST_F(PhysicsWorldTest, AColliderFollowsWhenCodeMovesAnEntityAboveIt) {
    Entity& holder = scene.CreateEntity("holder");
    Entity& wall = scene.CreateEntity("wall", &holder);
    // Set relative to the holder. The wall is 1 unit deep, so its near face is at z = 4.5, the hit
    // point expected at the end.
    wall.SetLocalPosition(Vec3(0.0f, 0.0f, 5.0f));
    wall.AddComponent<BoxCollider>().size = Vec3(4.0f, 4.0f, 1.0f);
    Frames(1);
    ASSERT_TRUE(world.Raycast(Vec3(0.0f, 0.0f, -10.0f), VEC_FORWARD, 100.0f));
    // Only the parent is moved. The wall's world position changes with it, and the collider has to
    // notice although its own entity was not touched: the old ray must miss and the one at x = 20
    // must hit.
    holder.SetPosition(Vec3(20.0f, 0.0f, 0.0f));
    Frames(1);
    EXPECT_FALSE(world.Raycast(Vec3(0.0f, 0.0f, -10.0f), VEC_FORWARD, 100.0f));
    const auto hit = world.Raycast(Vec3(20.0f, 0.0f, -10.0f), VEC_FORWARD, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
}

TEST_F(PhysicsWorldTest, SwappedMaterialTakesEffectAtOnce) {
    auto rough = std::make_shared<PhysicMaterial>(PhysicMaterial{"rough", 0.4f, 0.0f});
    auto slick = std::make_shared<PhysicMaterial>(
        PhysicMaterial{"slick", 0.0f, 0.0f, PhysicMaterialCombine::Minimum, PhysicMaterialCombine::Average});
    Floor().GetComponent<BoxCollider>()->SetMaterial(rough);
    RigidBody& box = Body("box", Vec3(0.0f, 0.5f, 0.0f));
    box.Collider()->SetMaterial(rough);
    Frames(10);
    box.SetVelocity(Vec3(5.0f, 0.0f, 0.0f));
    // 90 frames are 1.5 s, a little more than the stop takes.
    Frames(90);
    EXPECT_NEAR(box.Velocity().x, 0.0f, 0.01f) << "friction 0.4 stops a sliding box in 1.3 s";

    // Swapped while the box lies on the floor, so a contact that already exists must take the new
    // friction. Minimum gives min(0.0, 0.4) = 0; an average of 0.2 would slow the box visibly.
    box.Collider()->SetMaterial(slick);
    const float start = box.GetEntity().Position().x;
    box.SetVelocity(Vec3(5.0f, 0.0f, 0.0f));
    Frames(30);
    EXPECT_NEAR(box.Velocity().x, 5.0f, 0.05f) << "a Minimum material wins against the rough floor";
    EXPECT_NEAR(box.GetEntity().Position().x - start, 2.5f, 0.1f);
}

TEST_F(PhysicsWorldTest, BouncinessCombinesAndBounces) {
    // When the two sides ask for different modes, one mode is applied to both values. Maximum
    // beats Average here, giving 0.6 and not 0.4, and Multiply beats Minimum, giving 0.5 * 0.6 =
    // 0.3 and not 0.5.
    EXPECT_FLOAT_EQ(
        PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Average),
        0.4f);
    EXPECT_FLOAT_EQ(
        PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Maximum),
        0.6f);
    EXPECT_FLOAT_EQ(
        PhysicMaterial::Combine(0.5f, PhysicMaterialCombine::Multiply, 0.6f, PhysicMaterialCombine::Minimum),
        0.3f);

    auto bouncy = std::make_shared<PhysicMaterial>(PhysicMaterial{"bouncy", 0.5f, 0.9f});
    Floor().GetComponent<BoxCollider>()->SetMaterial(bouncy);
    RigidBody& box = Body("box", Vec3(0.0f, 3.0f, 0.0f));
    box.Collider()->SetMaterial(bouncy);
    float highestAfterBounce = 0.0f;
    // Upward speed counts once a real fall has been seen, so the drop height of 3 cannot pass for
    // a bounce.
    bool fell = false;
    for (int i = 0; i < 120; ++i) {
        // One frame at a time, to catch the top of the bounce between frames.
        Frames(1);
        if (box.Velocity().y < -1.0f) {
            fell = true;
        }
        if (fell && box.Velocity().y > 0.0f) {
            highestAfterBounce = std::max(highestAfterBounce, box.GetEntity().Position().y);
        }
    }
    // Bouncing keeps about 0.9 of the speed and so about 0.81 of the 2.5 units fallen, which would
    // lift the centre to roughly 2.5. The bound leaves room for losses.
    EXPECT_GT(highestAfterBounce, 1.5f);
}

TEST_F(PhysicsWorldTest, ContactsReportTheOtherEntityAndImpactSpeed) {
    Floor();
    RigidBody& box = Body("box", Vec3(0.0f, 2.0f, 0.0f));
    auto& recorder = box.GetEntity().AddComponent<Recorder>();
    auto& floorRecorder = scene.Find("floor")->AddComponent<Recorder>();
    box.SetVelocity(Vec3(0.0f, -6.0f, 0.0f));
    Frames(30);
    ASSERT_FALSE(recorder.enters.empty());
    EXPECT_EQ(recorder.events.front(), "enter:floor");
    // The box starts at 6 downwards and gravity adds to that before it lands.
    EXPECT_GT(glm::length(recorder.enters.front().relativeVelocity), 6.0f);
    EXPECT_LT(recorder.enters.front().relativeVelocity.y, 0.0f);
    EXPECT_GT(recorder.enters.front().normal.y, 0.5f) << "the normal points towards the receiver";
    EXPECT_GT(recorder.stays, 0);
    ASSERT_FALSE(floorRecorder.enters.empty());
    EXPECT_EQ(floorRecorder.events.front(), "enter:box");
    // Relative velocity is the receiver's minus the other's, so the box sees a downward value and
    // the resting floor the same impact as an upward one.
    EXPECT_GT(floorRecorder.enters.front().relativeVelocity.y, 0.0f);

    // Fast enough to leave the floor within the five frames, which ends the contact.
    box.AddVelocityChange(Vec3(0.0f, 8.0f, 0.0f));
    Frames(5);
    EXPECT_EQ(recorder.events.back(), "exit:floor");
}

TEST_F(PhysicsWorldTest, TriggersReportEnterAndExitAlsoForLockedBodies) {
    Entity& area = StaticBox("area", Vec3(0.0f, 0.0f, 0.0f), Vec3(4.0f, 4.0f, 4.0f), true);
    auto& areaRecorder = area.AddComponent<Recorder>();
    RigidBody& box = Body("box", Vec3(0.0f, 0.0f, 10.0f));
    box.SetUseGravity(false);
    auto& recorder = box.GetEntity().AddComponent<Recorder>();
    // 120 frames at 10 units per second carry the box from z = 10 to -10, right through the area
    // between -2 and 2. The exact event lists also prove that a trigger causes no collision
    // events.
    box.SetVelocity(Vec3(0.0f, 0.0f, -10.0f));
    Frames(120);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"trigger-enter:area", "trigger-exit:area"}));
    EXPECT_EQ(areaRecorder.events, (std::vector<std::string>{"trigger-enter:box", "trigger-exit:box"}));

    recorder.events.clear();
    box.SetKinematic(true);
    box.GetEntity().SetPosition(Vec3(0.0f, 0.0f, 1.0f));
    Frames(3);
    // Changing the kind of body twice while inside must not look like leaving and coming back. A
    // single enter and a single exit are expected for the whole stay.
    box.SetKinematic(false);
    box.SetKinematic(true);
    Frames(3);
    box.GetEntity().SetPosition(Vec3(0.0f, 0.0f, 30.0f));
    Frames(1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"trigger-enter:area", "trigger-exit:area"}))
        << "locking and unlocking inside the volume is no exit";
}

TEST_F(PhysicsWorldTest, SleepingBodyStaysInsideATrigger) {
    Floor();
    StaticBox("area", Vec3(0.0f, 1.0f, 0.0f), Vec3(6.0f, 2.0f, 6.0f), true);
    RigidBody& box = Body("box", Vec3(0.0f, 1.0f, 0.0f));
    auto& recorder = box.GetEntity().AddComponent<Recorder>();
    Frames(240);
    ASSERT_TRUE(box.IsSleeping());
    // The box overlaps the area from the start and the floor a little later, hence this order. A
    // trigger exit at the end would mean that falling asleep had been taken for leaving.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"trigger-enter:area", "enter:floor"}));
}

TEST_F(PhysicsWorldTest, RaycastFindsTheNearestHitOnTheAskedLayers) {
    Entity& near = StaticBox("near", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f));
    near.layer = 3;
    Entity& far = StaticBox("far", Vec3(0.0f, 0.0f, 10.0f), Vec3(1.0f));
    far.layer = 4;
    StaticBox("volume", Vec3(0.0f, 0.0f, 2.0f), Vec3(1.0f), true).layer = 4;

    // By default triggers are hit too: the volume's near face is at 2 - 0.5 = 1.5, in front of
    // both solid boxes.
    auto hit = world.Raycast(Vec3(0.0f), VEC_FORWARD, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity->name, "volume");
    EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);

    // The last argument leaves triggers out, so the next face is that of the near box at z = 4.5.
    // Its normal points back along the ray.
    hit = world.Raycast(Vec3(0.0f), VEC_FORWARD, 100.0f, ALL_LAYERS, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity->name, "near");
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    hit = world.Raycast(Vec3(0.0f), VEC_FORWARD, 100.0f, LayerBit(4), false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity->name, "far");
    // The far box begins at 9.5, half a unit beyond the end of this ray.
    EXPECT_FALSE(world.Raycast(Vec3(0.0f), VEC_FORWARD, 9.0f, LayerBit(4), false)) << "beyond maxDistance";
    EXPECT_FALSE(world.Raycast(Vec3(0.0f), VEC_UP, 100.0f));

    near.SetPosition(Vec3(0.0f, 0.0f, 3.0f));
    // No frame runs between the move and this ray, so the query itself has to pick up the new
    // position: 3 - 0.5 = 2.5.
    hit = world.Raycast(Vec3(0.0f), VEC_FORWARD, 100.0f, LayerBit(3));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f) << "a collider moved by code is found where it is now";
}

TEST_F(PhysicsWorldTest, ARaycastFilterLetsTheRayPassThroughWhatItRefuses) {
    // Two boxes in one place on one layer, as a die and its phantom lie: the filter decides.
    StaticBox("solid", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f)).layer = 3;
    StaticBox("ghost", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f), true).layer = 3;
    StaticBox("behind", Vec3(0.0f, 0.0f, 9.0f), Vec3(1.0f)).layer = 3;
    // Solid and ghost lie at the same distance, so each is found just when a refused hit neither
    // ends the ray nor hides its twin. The box behind needs both to be passed.
    for (const char* wanted : {"solid", "ghost", "behind"}) {
        const auto hit = world.Raycast(Vec3(0.0f), VEC_FORWARD, 100.0f, LayerBit(3), true,
                                       [wanted](const Entity& e) { return e.name == wanted; });
        ASSERT_TRUE(hit) << wanted;
        EXPECT_EQ(hit->entity->name, wanted);
    }
    EXPECT_FALSE(world.Raycast(Vec3(0.0f), VEC_FORWARD, 100.0f, LayerBit(3), true,
                               [](const Entity&) { return false; }));
}

TEST_F(PhysicsWorldTest, FastBodyDoesNotPassThroughAThinWall) {
    StaticBox("wall", Vec3(0.0f, 0.0f, 5.0f), Vec3(10.0f, 10.0f, 0.2f));
    RigidBody& die = Body("die", Vec3(0.0f), 1.0f, 0.5f);
    die.SetUseGravity(false);
    die.SetVelocity(Vec3(0.0f, 0.0f, 200.0f));  // 3.3 units a step: far more than the wall is thick
    // Same throw, moved 3 units aside so that the two do not meet but the wall still lies ahead.
    // Its centre goes from 3.33 to 6.67 in one step, and at neither place does its half size of
    // 0.25 reach the wall between 4.9 and 5.1.
    RigidBody& unswept = Body("unswept", Vec3(3.0f, 0.0f, 0.0f), 1.0f, 0.5f);
    unswept.SetUseGravity(false);
    unswept.SetContinuousCollision(false);
    unswept.SetVelocity(Vec3(0.0f, 0.0f, 200.0f));
    Frames(30);
    EXPECT_LT(die.GetEntity().Position().z, 5.0f);
    EXPECT_GT(unswept.GetEntity().Position().z, 5.0f) << "without swept tests the same throw tunnels";
}

TEST_F(PhysicsWorldTest, TurnedTriggerTestsItsTrueShapeNotItsBounds) {
    // Turned by 45 degrees, the corners reach about 2.83 along x and z, which makes the bounds
    // larger than the box. The point (2.5, 2.5) is 3.54 from the centre along the diagonal, while
    // the face there is at 2.
    Entity& area = StaticBox("area", Vec3(0.0f), Vec3(4.0f, 4.0f, 4.0f), true);
    area.SetRotation(EulerDegrees(Vec3(0.0f, 45.0f, 0.0f)));
    RigidBody& box = Body("box", Vec3(2.5f, 0.0f, 2.5f), 1.0f, 0.5f);  // in the bounds, outside the box
    box.SetKinematic(true);
    auto& recorder = box.GetEntity().AddComponent<Recorder>();
    Frames(3);
    EXPECT_TRUE(recorder.events.empty());
    box.GetEntity().SetPosition(Vec3(0.5f, 0.0f, 0.5f));
    Frames(1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"trigger-enter:area"}));
}

TEST_F(PhysicsWorldTest, TriggerOverlapAtEachDistanceAndTurn) {
    struct Case {
        const char* what;
        Vec3 boxPosition;
        float boxTurnDegrees;
        bool inside;
    };
    // The trigger is a 1-unit cube at the origin turned like the box: faces 1 unit apart along `face`
    // lie flat on each other, and its corners reach sqrt(1/2) along x.
    const Vec3 face = EulerDegrees(Vec3(0.0f, 45.0f, 0.0f)) * VEC_RIGHT;
    // The hair of 0.003 still counts as touching and the finger of 0.05 does not, so the tolerance
    // lies between them. In the last case the bounds overlap, as 0.95 is less than twice 0.707,
    // but the centres are 1.34 apart along the face direction, where contact ends at 1.
    const Case cases[] = {
        {"on the same spot, as a phantom lies on its die", Vec3(0.0f), 45.0f, true},
        {"on the same spot, turned otherwise", Vec3(0.0f), 10.0f, true},
        {"half way in", Vec3(1.0f, 0.0f, 0.0f), 0.0f, true},
        {"face on face, a hair apart", face * 1.003f, 45.0f, true},
        {"face on face, a finger apart", face * 1.05f, 45.0f, false},
        {"corner near the face, a finger apart", Vec3(0.7071f + 0.5f + 0.05f, 0.0f, 0.0f), 0.0f, false},
        {"far apart inside the bounds", Vec3(0.95f, 0.0f, 0.95f), 45.0f, false},
    };
    for (const Case& c : cases) {
        Entity& area = StaticBox("area", Vec3(0.0f), Vec3(1.0f), true);
        area.SetRotation(EulerDegrees(Vec3(0.0f, 45.0f, 0.0f)));
        RigidBody& box = Body("box", c.boxPosition);
        box.GetEntity().SetRotation(EulerDegrees(Vec3(0.0f, c.boxTurnDegrees, 0.0f)));
        box.SetKinematic(true);
        auto& recorder = box.GetEntity().AddComponent<Recorder>();
        Frames(3);
        EXPECT_EQ(recorder.events,
                  c.inside ? std::vector<std::string>{"trigger-enter:area"} : std::vector<std::string>{})
            << c.what;

        // Resting in place keeps the answer; a move asks again.
        box.GetEntity().SetPosition(Vec3(0.0f, 0.0f, 3.0f));
        Frames(1);
        // Leaving adds the exit to the earlier enter; a box that was outside has nothing to
        // report.
        EXPECT_EQ(recorder.events.size(), c.inside ? 2u : 0u) << c.what;
        // The next case puts a new pair in the same place, so the old one must go first or its
        // trigger would add events.
        scene.Destroy(area);
        scene.Destroy(box.GetEntity());
        Frames(1);
    }
}

// Switches another body's collider off from inside a contact event, as game code may.
class SwitchOffOnEnter : public Component, public PhysicsListener {
public:
    // Not owned. It is cleared after use, so the switch happens once, at the first contact.
    BoxCollider* victim = nullptr;
    std::vector<std::string> enters;
    void OnCollisionEnter(const Collision& c) override {
        enters.push_back(c.other->name);
        if (victim != nullptr) {
            victim->SetEnabled(false);
            victim = nullptr;
        }
    }
};

TEST_F(PhysicsWorldTest, AColliderSwitchedOffDuringAStepGetsNoMoreEventsOfIt) {
    Floor();
    // Both land in the same step; the floor hears of "a" first (pairs go in creation order).
    RigidBody& a = Body("a", Vec3(-2.0f, 0.6f, 0.0f));
    // Both boxes start 0.1 above the floor at equal height, which makes them land together. The
    // floor's handler for "a" then switches off b's collider while b's own events of that step are
    // still waiting.
    RigidBody& b = Body("b", Vec3(2.0f, 0.6f, 0.0f));
    auto& floor = scene.Find("floor")->AddComponent<SwitchOffOnEnter>();
    floor.victim = b.GetEntity().GetComponent<BoxCollider>();
    auto& aRecorder = a.GetEntity().AddComponent<Recorder>();
    auto& bRecorder = b.GetEntity().AddComponent<Recorder>();
    Frames(30);
    // The floor does not hear of "b" either: the pending event is dropped for both sides of the
    // pair.
    EXPECT_EQ(floor.enters, (std::vector<std::string>{"a"}));
    EXPECT_EQ(aRecorder.events, (std::vector<std::string>{"enter:floor"}));
    EXPECT_TRUE(bRecorder.events.empty()) << "its events of that step went with it";
}

TEST_F(PhysicsWorldTest, DisabledColliderLeavesTheSimulation) {
    Floor();
    RigidBody& box = Body("box", Vec3(0.0f, 0.5f, 0.0f));
    Frames(10);
    // Removed from under a resting box, which has to start falling although nothing touched the
    // box itself.
    scene.Find("floor")->GetComponent<BoxCollider>()->SetEnabled(false);
    Frames(60);
    EXPECT_LT(box.GetEntity().Position().y, -1.0f);
    // This ray runs through the middle of where the floor was, at x = 5 and so clear of the
    // falling box. A disabled collider is gone for queries as well as for contacts.
    EXPECT_FALSE(world.Raycast(Vec3(5.0f, -0.5f, -30.0f), VEC_FORWARD, 100.0f));
}

}  // namespace
}  // namespace sixdice
