/*
 * Tests how a die reads its value, times its rest, is thrown and is moved along an arc. A die that
 * comes to rest is read against the face table; if no face is close enough to up, the result is -1
 * and an impulse sets it moving again. Lock, AddForce and Move decide whether the body is
 * kinematic, while State also decides whether the die is shown. Tests that need a resting die lock
 * it or put its body to sleep, then run a frame so that the handler notices.
 */
#include "table/DiePhysicsHandler.h"

#include <gtest/gtest.h>

#include "TableTestScene.h"
#include "platform/physics/RigidBody.h"
#include "table/DieStateController.h"

namespace sixdice {
namespace {

// One tick of 1/64 s keeps every sum of frame times exact.
class DiePhysicsHandlerTest : public TableTestScene {
protected:
    DiePhysicsHandlerTest() : TableTestScene(1.0 / 64.0) {}

    DiePhysicsHandler& Handler(Entity& die) { return *die.GetComponent<DiePhysicsHandler>(); }
};

TEST_F(DiePhysicsHandlerTest, FaceTableTurnsEachSensorToUpAndOppositesAreOpposite) {
    for (const DieRotationData& row : DiePhysicsHandler::DIE_ROTATIONS) {
        const Vec3 up = row.alignedQuaternion * row.sensorDirection;
        EXPECT_NEAR(up.x, 0.0f, 1e-5f) << "value " << row.value;
        EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "value " << row.value;
        EXPECT_NEAR(up.z, 0.0f, 1e-5f) << "value " << row.value;
        // Value v is stored at index v - 1 and its opposite is 7 - v, which puts the opposite at
        // index 6 - v. For 2 that is index 4, the row of value 5.
        const DieRotationData& opposite =
            DiePhysicsHandler::DIE_ROTATIONS[static_cast<size_t>(6 - row.value)];
        EXPECT_EQ(opposite.value, 7 - row.value);
        EXPECT_EQ(opposite.sensorDirection, -row.sensorDirection);
    }
    // The absolute value is taken because q and -q stand for the same rotation.
    const Quat row1 = DiePhysicsHandler::DIE_ROTATIONS[0].alignedQuaternion;
    EXPECT_NEAR(std::abs(glm::dot(row1, Quat(0.5f, -0.5f, -0.5f, -0.5f))), 1.0f, 1e-5f);
}

TEST_F(DiePhysicsHandlerTest, EveryAlignedRotationReadsItsValue) {
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f));
    for (const DieRotationData& row : DiePhysicsHandler::DIE_ROTATIONS) {
        // GetNumber works from the current pose alone, so no frame has to pass between turning the
        // die and reading it.
        die.SetRotation(row.alignedQuaternion);
        EXPECT_EQ(Handler(die).GetNumber(VEC_UP, 25.0f), row.value);
    }
}

TEST_F(DiePhysicsHandlerTest, ToleranceAcceptsTwentyFourDegreesAndRefusesTwentySix) {
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f));
    const Quat three = EulerDegrees(Vec3(0.0f, 180.0f, 0.0f));
    // Tilting about the diagonal tips the top face between two neighbours. At 26 degrees the
    // nearest neighbour is still about 72 degrees from up, so the -1 below comes from the
    // tolerance and not from a close second face.
    const Vec3 diagonal = glm::normalize(Vec3(1.0f, 0.0f, 1.0f));  // away from every neighbouring face
    die.SetRotation(three);
    EXPECT_EQ(Handler(die).GetNumber(VEC_UP, 25.0f), 3);
    // The tilt is multiplied on the left so that it acts in world space, after the die has been
    // turned to show 3.
    die.SetRotation(glm::angleAxis(glm::radians(24.0f), diagonal) * three);
    EXPECT_EQ(Handler(die).GetNumber(VEC_UP, 25.0f), 3);
    die.SetRotation(glm::angleAxis(glm::radians(26.0f), diagonal) * three);
    EXPECT_EQ(Handler(die).GetNumber(VEC_UP, 25.0f), -1);
}

TEST_F(DiePhysicsHandlerTest, UnreadableRestIsReadAsMinusOneAndNudged) {
    const Quat tilted = glm::angleAxis(glm::radians(26.0f), glm::normalize(Vec3(1.0f, 0.0f, 1.0f))) *
                        EulerDegrees(Vec3(0.0f, 180.0f, 0.0f));
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f), tilted);
    auto& body = *die.GetComponent<RigidBody>();
    // Without gravity the velocity measured below comes from the nudge alone.
    body.SetUseGravity(false);
    Frames(1);
    body.Sleep();
    scene.GetRandom().Script(0.6);  // s = 0.3
    Frames(1);
    EXPECT_EQ(Handler(die).dieValue, -1);
    EXPECT_EQ(Handler(die).NudgeCount(), 1);
    // The impulse (5s, 5, 5s) is momentum.
    EXPECT_NEAR(body.Velocity().x * data.dieMass, 1.5f, 0.05f);
    // Multiplying speed by mass gives the momentum back, so the expected numbers hold for any die
    // mass: 5 upward, and 5 * 0.3 = 1.5 along x and z.
    EXPECT_NEAR(body.Velocity().y * data.dieMass, 5.0f, 0.05f);
    EXPECT_NEAR(body.Velocity().z * data.dieMass, 1.5f, 0.05f);
    // The nudge woke the die, so this rest never reaches the minimum sleep time.
    EXPECT_FALSE(Handler(die).asleepForMinimum);
}

TEST_F(DiePhysicsHandlerTest, DieRestingHighAndUnreadableGetsTwoImpulsesInOneFrame) {
    // The nearest face is 40 degrees from up and the next one 50, so both lie outside the 25
    // degree tolerance.
    const Quat tilted = glm::angleAxis(glm::radians(40.0f), VEC_FORWARD);
    Entity& die = Die(Vec3(0.0f, 3.0f, 0.0f), tilted);
    auto& body = *die.GetComponent<RigidBody>();
    body.SetUseGravity(false);
    Frames(1);
    body.Sleep();
    // One draw for each of the two nudges. Each adds 5 of upward momentum, which makes the 10
    // checked below.
    scene.GetRandom().Script({0.0, 0.0});
    Frames(1);
    EXPECT_EQ(Handler(die).NudgeCount(), 2);
    EXPECT_NEAR(body.Velocity().y * data.dieMass, 10.0f, 0.1f);
}

TEST_F(DiePhysicsHandlerTest, SleepTimerCountsRealTimeAndRestartsWhenAwake) {
    Floor();
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f));
    DiePhysicsHandler& handler = Handler(die);
    // A locked die counts as asleep, so the sleep timer runs without waiting for the physics to
    // settle.
    handler.Lock();
    Frames(30);
    ASSERT_TRUE(handler.asleepForMinimum);
    die.SetPosition(Vec3(1.0f, 0.75f, 0.0f));  // moved by code: awake
    Frames(1);
    EXPECT_FALSE(handler.asleepForMinimum);
    EXPECT_EQ(handler.SleepTimer(), 0.0f);
    float previous = 0.0f;
    int frames = 0;
    while (!handler.asleepForMinimum && frames < 100) {
        // Taken before the frame runs, so after the loop it holds the last timer value at which
        // the flag was still false: 15/64 s, one tick short of 16/64 = 0.25 s.
        previous = handler.SleepTimer();
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(handler.SleepTimer(), 0.25f) << "true on the frame the sleep reaches exactly 0.25 s";
    EXPECT_EQ(previous, 0.25f - 1.0f / 64.0f);

    // At half speed, four frames of scaled time would add just 2/64 s, so the sum below can come
    // from real time alone.
    scene.SetTimeScale(0.5f);
    Frames(4);
    EXPECT_EQ(handler.SleepTimer(), 0.25f + 4.0f / 64.0f) << "the timer runs on real time";
}

TEST_F(DiePhysicsHandlerTest, DieIsReadOncePerRestAndAgainAfterWaking) {
    Floor();
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f), DiePhysicsHandler::DIE_ROTATIONS[4].alignedQuaternion);
    DiePhysicsHandler& handler = Handler(die);
    handler.Lock();
    Frames(2);
    EXPECT_EQ(handler.dieValue, 5);

    die.SetRotation(DiePhysicsHandler::DIE_ROTATIONS[1].alignedQuaternion);
    Frames(1);
    EXPECT_EQ(handler.dieValue, 5) << "not read while awake";
    int frames = 0;
    // The die is read on the first frame that finds it asleep again, without waiting for the 0.25
    // s minimum. The limit of 5 frames keeps the loop from hanging if that never happens.
    while (handler.dieValue != 2 && frames < 5) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(handler.dieValue, 2) << "read again at the next rest";

    // The reading stays put for the whole rest, even if the pose were read differently later.
    handler.dieValue = 6;
    // The pose still shows 2, so a second reading in the same rest would overwrite the 6 that was
    // set by hand.
    Frames(3);
    EXPECT_EQ(handler.dieValue, 6);
}

TEST_F(DiePhysicsHandlerTest, StateShowsTheDieForEveryStateButReady) {
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f));
    DiePhysicsHandler& handler = Handler(die);
    const auto& state = *die.GetComponent<DieStateController>();
    EXPECT_EQ(handler.State(), DieState::Ready);
    EXPECT_FALSE(state.isVisible) << "a new die is not shown";
    for (DieState s : {DieState::Active, DieState::Moving, DieState::TopRail}) {
        handler.State(s);
        EXPECT_TRUE(state.isVisible);
    }
    handler.State(DieState::Ready);
    EXPECT_FALSE(state.isVisible);
}

TEST_F(DiePhysicsHandlerTest, AddForceUnlocksClearsSelectionAndThrows) {
    Entity& die = Die(Vec3(0.0f, 5.0f, 0.0f));
    DiePhysicsHandler& handler = Handler(die);
    auto& state = *die.GetComponent<DieStateController>();
    auto& body = *die.GetComponent<RigidBody>();
    // The die is locked and selected first, so that AddForce has both to undo.
    handler.Lock();
    state.isSelected.Set(true);
    handler.AddForce(Vec3(2.0f, 0.0f, 0.0f), Vec3(0.0f, 0.5f, 0.0f));
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_FALSE(state.isSelected);
    EXPECT_EQ(handler.State(), DieState::Active);
    EXPECT_TRUE(state.isVisible);
    EXPECT_NEAR(body.Velocity().x, 2.0f / data.dieMass, 1e-4f) << "an impulse: momentum, not speed";
    // A solid cube of mass m and edge a has the inertia m * a * a / 6 about any axis through its
    // centre. The angular impulse of 0.5 divided by it gives the spin.
    const float inertia = data.dieMass * data.dieSize * data.dieSize / 6.0f;
    EXPECT_NEAR(body.AngularVelocity().y, 0.5f / inertia, 1e-3f);
}

TEST_F(DiePhysicsHandlerTest, MoveWaitsAFrameThenArcsAndEndsInTheGivenState) {
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f));
    DiePhysicsHandler& handler = Handler(die);
    // Active makes the die visible, which the last check needs to show that Move does not hide it.
    handler.State(DieState::Active);
    const Vec3 target(4.0f, 0.75f, 3.0f);
    const Quat turned = DiePhysicsHandler::DIE_ROTATIONS[5].alignedQuaternion;
    handler.StartTask(handler.Move(target, turned, DieState::TopRail, 0.0f));
    // The state changes and the body is locked as soon as the task starts, before any frame has
    // passed.
    EXPECT_EQ(handler.State(), DieState::Moving);
    EXPECT_TRUE(die.GetComponent<RigidBody>()->IsKinematic());
    Frames(1);
    EXPECT_EQ(die.Position(), Vec3(0.0f, 0.75f, 0.0f)) << "delay 0 still waits one frame";
    int frames = 1;
    while (handler.State() == DieState::Moving && frames < 200) {
        Frames(1);
        ++frames;
        // On the frame that finishes the arc, the position and the state change together, so the
        // target may be reached only once the state is no longer Moving.
        if (handler.State() == DieState::Moving) {
            EXPECT_NE(die.Position(), target);
        }
    }
    EXPECT_EQ(handler.State(), DieState::TopRail);
    EXPECT_EQ(die.Position(), target);
    EXPECT_NEAR(std::abs(glm::dot(die.Rotation(), turned)), 1.0f, 1e-5f);
    // 0.88 s * 64 is 56.3, rounded up to 57 frames. The other two leave room for the frame of
    // waiting and one more at the end.
    EXPECT_LE(frames, 2 + 57) << "0.88 s of arc at most";
    EXPECT_TRUE(die.GetComponent<RigidBody>()->IsKinematic()) << "the body stays locked";
    EXPECT_TRUE(die.GetComponent<DieStateController>()->isVisible) << "Move leaves visibility alone";
}

TEST_F(DiePhysicsHandlerTest, MoveHonoursItsDelayInRealTime) {
    Entity& die = Die(Vec3(0.0f, 0.75f, 0.0f));
    DiePhysicsHandler& handler = Handler(die);
    // Scaled time stands still here, so a delay or an arc measured in it would never move the die.
    scene.SetTimeScale(0.0f);
    handler.StartTask(handler.Move(Vec3(0.0f, 0.75f, 5.0f), IdentityQuat(), DieState::Ready, 0.25f));
    // 16 frames are exactly the 0.25 s delay, and the die has not moved yet. The first step comes
    // on the frame after.
    Frames(16);
    EXPECT_EQ(die.Position(), Vec3(0.0f, 0.75f, 0.0f));
    Frames(1);
    EXPECT_NE(die.Position(), Vec3(0.0f, 0.75f, 0.0f));
}

}  // namespace
}  // namespace sixdice
