/*
 * Checks the moving parts of the table: the arc that carries an object to a target, the layer a
 * die gets in the playing area, the frictionless moment at a side wall, and the plank that is
 * flung. The first fixture runs them in one scene with a host session, so a change sent by the
 * host comes back to that scene a frame later and frame counts include this step. Curves and
 * materials come from the authored data, and sound goes to an output that records what was played.
 * The last group uses a host and a remote client to check what crosses the network and what a
 * client is not allowed to cause.
 */
#include <gtest/gtest.h>

#include "TableSession.h"
#include "TableTestScene.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/physics/RigidBody.h"
#include "table/BustPlankPhysics.h"
#include "table/Constants.h"
#include "table/FrictionlessAtEdge.h"
#include "table/GameAudioController.h"
#include "table/GlobalConfig.h"
#include "table/InBoundsLayerHandler.h"
#include "table/ParabolaObjectMover.h"

namespace sixdice {
namespace {

// The table in a host session (loopback only), as every game runs: what the host decides reaches
// its own client, and so this scene, on the next frame.
class TableMechanicsTest : public TableTestScene {
protected:
    // The curves must be in the configuration before a mover runs, and the templates must be
    // registered before Spawned() asks for them by name.
    TableMechanicsTest() {
        AudioOutput::SetCurrent(&audio);
        Entity& globals = scene.CreateEntity("Globals");
        config = &globals.AddComponent<GlobalConfig>();
        config->parabolaCurve = data.parabolaCurve;
        config->easingCurve = data.easingCurve;
        controller = &globals.AddComponent<GameAudioController>();
        network = &scene.CreateEntity("Network").AddComponent<NetworkManager>();
        network->autoCreatePlayer = false;
        network->SpawnTemplates().Register("Die", DieTemplate(data));
        network->SpawnTemplates().Register("BustPlank", BustPlankTemplate(data, nullptr));
        network->StartHost();
        Frames(2);  // the host's own client is ready
    }
    // The current output is a static pointer to this fixture's member, so it is cleared before
    // that member goes away.
    ~TableMechanicsTest() override { AudioOutput::SetCurrent(nullptr); }

    int Layer(std::string_view name) const { return Constants::NameToLayer(name); }

    // The pose is set before spawning because the plank takes its resting pose from where it
    // stands when it starts. The check is an EXPECT, as a fatal ASSERT cannot be used in a
    // function that returns a value.
    Entity& Spawned(const char* templateId, const Vec3& position, const Quat& rotation = IdentityQuat()) {
        Entity& entity = *network->Instantiate(templateId);
        entity.SetPositionAndRotation(position, rotation);
        EXPECT_TRUE(network->Server()->Spawn(entity));
        return entity;
    }

    NullAudioOutput audio;
    GlobalConfig* config = nullptr;
    GameAudioController* controller = nullptr;
    NetworkManager* network = nullptr;
};

TEST_F(TableMechanicsTest, ArcLiftsByTheCoveredShareOneStepLate) {
    Entity& box = scene.CreateEntity("box");
    ParabolaObjectMover mover(box, Vec3(4.0f, 0.0f, 3.0f), IdentityQuat());
    // Flat distance ignores height: the square root of 4 * 4 + 3 * 3 is 5.
    EXPECT_FLOAT_EQ(mover.totalFlatDistance, 5.0f);
    Frames(1);
    EXPECT_TRUE(mover.Moving());
    EXPECT_FLOAT_EQ(box.Position().y, config->parabolaCurve.Evaluate(0.0f) * 4.0f)
        << "f is 0 on the first step";
    const Vec3 before = box.Position();
    // Taken before the next step, because the lift of a step uses the share covered up to the step
    // before. With 4 of 5 units left this is (5 - 4) / 5 = 0.2, and the next height is the curve
    // at 0.2 times 4.
    const float coveredBefore = (5.0f - mover.FlatDistance()) / 5.0f;
    Frames(1);
    EXPECT_TRUE(mover.Moving());
    EXPECT_NEAR(box.Position().y, config->parabolaCurve.Evaluate(coveredBefore) * 4.0f, 1e-5f);
    EXPECT_GT(glm::length(Vec2(box.Position().x, box.Position().z)), glm::length(Vec2(before.x, before.z)));
}

TEST_F(TableMechanicsTest, VerticalArcFollowsTheEasingAlone) {
    Entity& box = scene.CreateEntity("box");
    box.SetPosition(Vec3(1.0f, 0.0f, 1.0f));
    // Start and target differ in height alone, so the flat distance is zero and a share of it
    // cannot be computed. The lift must stay at the curve's value for 0 and the height must not
    // turn into NaN.
    ParabolaObjectMover mover(box, Vec3(1.0f, 6.0f, 1.0f), IdentityQuat());
    const float lift = config->parabolaCurve.Evaluate(0.0f) * 4.0f;
    // Twenty frames are a third of a second, well short of the 0.88 s an arc takes, so the mover
    // is still under way in each pass.
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        ASSERT_TRUE(mover.Moving());
        const float e = std::clamp(config->easingCurve.Evaluate(mover.timer / mover.duration), 0.0f, 1.0f);
        // The easing goes from 0 to 6 with a constant lift on top: at e = 0.5 the box is at 3 plus
        // the lift.
        EXPECT_NEAR(box.Position().y, 6.0f * e + lift, 1e-4f);
        EXPECT_EQ(box.Position().x, 1.0f);
    }
}

TEST_F(TableMechanicsTest, ArcEndsExactlyOnTargetByZeroPointEightEightSeconds) {
    // Curves that never arrive: the mover must still land on the target pose.
    config->easingCurve = AnimationCurve::Constant(0.0f, 1.0f, 0.5f);
    // The easing stays at 0.5 and the lift at 0.25 * 4 = 1, so neither curve would bring the box
    // to its target. Only a last step that sets the pose directly passes the exact comparisons
    // below.
    config->parabolaCurve = AnimationCurve::Constant(0.0f, 1.0f, 0.25f);
    Entity& box = scene.CreateEntity("box");
    auto& collider = box.AddComponent<BoxCollider>();
    collider.size = Vec3(1.0f);
    // The mover has to hold the body kinematic while it moves the box, or physics would work
    // against the arc.
    auto& body = box.AddComponent<RigidBody>();
    const Vec3 target(3.0f, 2.0f, -1.0f);
    const Quat targetRotation = EulerDegrees(Vec3(0.0f, 90.0f, 0.0f));
    ParabolaObjectMover mover(box, target, targetRotation);
    int steps = 0;
    double elapsed = 0.0;
    bool moving = true;
    // The cap of 200 steps, about 3.3 s, ends the loop if the mover never reports that it is done.
    while (moving && steps < 200) {
        Frames(1);
        elapsed += 1.0 / 60.0;
        moving = mover.Moving();
        ++steps;
        EXPECT_TRUE(body.IsKinematic());
    }
    // At 60 frames a second 0.88 s falls between frames 52 and 53, so the end may be off by one
    // frame.
    EXPECT_NEAR(elapsed, 0.88, 1.0 / 60.0 + 1e-6);
    EXPECT_GE(mover.timer, 0.88f - 1e-5f);
    EXPECT_EQ(box.Position(), target);
    EXPECT_EQ(box.Rotation(), glm::normalize(targetRotation));
}

TEST_F(TableMechanicsTest, DieLeavingTheAreaEarlyIsOutAtOnceAndInHalfASecondAfterEntering) {
    Entity& area = scene.CreateEntity("In Bounds Area");
    area.layer = Layer(Constants::LAYERS::IN_BOUNDS_AREA);
    auto& trigger = area.AddComponent<BoxCollider>();
    // Centred at the origin, the area reaches 5 units each way along x and z. A die at z = -20 is
    // well outside.
    trigger.size = Vec3(10.0f, 2.0f, 10.0f);
    trigger.isTrigger = true;
    Entity& other = scene.CreateEntity("Other Volume");
    other.SetPosition(Vec3(30.0f, 0.0f, 0.0f));
    auto& otherTrigger = other.AddComponent<BoxCollider>();
    otherTrigger.size = Vec3(4.0f);
    otherTrigger.isTrigger = true;

    Entity& die = Spawned("Die", Vec3(0.0f, 0.75f, -20.0f));
    die.GetComponent<RigidBody>()->SetKinematic(true);
    Frames(2);
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));

    die.SetPosition(Vec3(30.0f, 0.0f, 0.0f));  // a volume of another layer is ignored
    // Forty frames are about 0.67 s, longer than the half-second delay, so a volume of the wrong
    // layer would have changed the die by now.
    Frames(40);
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));

    die.SetPosition(Vec3(0.0f, 0.75f, 0.0f));
    Frames(18);  // 0.3 s
    die.SetPosition(Vec3(0.0f, 0.75f, -20.0f));
    Frames(1);
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
    // 18 + 1 + 10 = 29 frames since entering, about 0.48 s, so the delayed change is not due yet.
    Frames(10);
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
    Frames(2);  // 0.5 s after entering: the pending task is not cancelled by the exit
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT))
        << "sent, not yet back on the loopback";
    // The die ends up in bounds although it left the area long before: the task started on
    // entering runs to its end whatever happens meanwhile. Code that cancels it on exit would
    // change this rule.
    Frames(1);
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::IN_BOUNDS_OBJECT));
}

TEST_F(TableMechanicsTest, InBoundsDelayIsHalfARealSecondAtAnyTimeScale) {
    Entity& area = scene.CreateEntity("In Bounds Area");
    area.layer = Layer(Constants::LAYERS::IN_BOUNDS_AREA);
    auto& trigger = area.AddComponent<BoxCollider>();
    trigger.size = Vec3(10.0f, 2.0f, 10.0f);
    trigger.isTrigger = true;
    Entity& die = Spawned("Die", Vec3(0.0f, 0.75f, -20.0f));
    die.GetComponent<RigidBody>()->SetKinematic(true);
    Frames(2);
    scene.SetTimeScale(2.0f);
    die.SetPosition(Vec3(0.0f, 0.75f, 0.0f));
    int frames = 0;
    // Half a second at 60 frames a second is 30 frames, and one more brings the call back. Were
    // the delay measured in scaled time, the doubled speed would cut it to about 15 frames. The
    // limit of 100 stops the loop if the layer never changes.
    while (die.layer != Layer(Constants::LAYERS::IN_BOUNDS_OBJECT) && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 31, 1) << "half a second, then one frame over the loopback";
}

// Hands contacts to the die directly instead of simulating them, so a test decides on which frame
// a wall is touched. The die is not spawned over the network, and the wall and the plain entity
// differ in their tag.
class FrictionlessAtEdgeTest : public TableMechanicsTest {
protected:
    FrictionlessAtEdgeTest() {
        wall = &scene.CreateEntity("Wall");
        wall->tag = std::string(Constants::TAGS::SIDE_WALL);
        plain = &scene.CreateEntity("Plain");
        die = &Die(Vec3(0.0f, 0.75f, 0.0f));
        edge = die->GetComponent<FrictionlessAtEdge>();
        collider = die->GetComponent<BoxCollider>();
        Frames(1);
    }

    void Touch(Entity& other) {
        // The other entity is the part that varies between the tests; collider, point and velocity
        // are left empty.
        edge->OnCollisionStay(Collision{&other, nullptr, Vec3(0.0f), Vec3(0.0f), VEC_UP});
    }

    Entity* wall = nullptr;
    Entity* plain = nullptr;
    Entity* die = nullptr;
    FrictionlessAtEdge* edge = nullptr;
    BoxCollider* collider = nullptr;
};

TEST_F(FrictionlessAtEdgeTest, SingleWallContactKeepsTheMaterial) {
    ASSERT_EQ(collider->Material(), data.Material(data.dieMaterial));
    // One contact followed by nothing must not be enough. The material changes only if the wall is
    // touched again shortly after.
    Touch(*wall);
    Frames(3);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat);
    Frames(7);  // more than 0.1 s later: a new single contact
    Touch(*wall);
    Frames(3);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat);
}

TEST_F(FrictionlessAtEdgeTest, LastingWallContactOpensOneFrictionlessWindow) {
    Touch(*wall);
    Frames(1);
    // The second contact, a frame after the first, makes it a lasting one. The change itself comes
    // a frame later, hence the unchanged material just below.
    Touch(*wall);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat) << "changed one frame later";
    Frames(1);
    EXPECT_EQ(collider->Material(), edge->frictionlessMat);
    Touch(*wall);  // another task while frictionless: no second change, no longer window
    // The window lasts 0.1 s, which is six frames: still open after five and closed after the
    // sixth. The extra contact above has not moved its end.
    Frames(5);
    EXPECT_EQ(collider->Material(), edge->frictionlessMat);
    Frames(1);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat);
    // Three more frames show that the contact made during the window does not open a second one
    // afterwards.
    Frames(3);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat);
}

TEST_F(FrictionlessAtEdgeTest, OtherTagsAndTheSwitchAreHonoured) {
    // The same rhythm of contacts that opens the window with a side wall, here with an entity
    // lacking the tag, and below with the wall but the feature switched off.
    Touch(*plain);
    Frames(1);
    Touch(*plain);
    Frames(2);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat);
    edge->enableFrictionless = false;
    Touch(*wall);
    Frames(1);
    Touch(*wall);
    Frames(2);
    EXPECT_EQ(collider->Material(), edge->defaultPhysicsMat);
}

TEST_F(TableMechanicsTest, DieLeaningOnASideWallIsReleasedInPhysics) {
    Floor();
    Entity& wall = scene.CreateEntity("Wall");
    wall.tag = std::string(Constants::TAGS::SIDE_WALL);
    // The wall is 1 wide, so its near face is at x = 1.5 and the die starts 0.9 from it, measured
    // from its centre.
    wall.SetPosition(Vec3(2.0f, 3.0f, 0.0f));
    auto& wallCollider = wall.AddComponent<BoxCollider>();
    wallCollider.size = Vec3(1.0f, 6.0f, 10.0f);
    wallCollider.SetMaterial(data.Material("wood"));
    Entity& die = Die(Vec3(0.6f, 0.75f, 0.0f));
    auto& collider = *die.GetComponent<BoxCollider>();
    auto& body = *die.GetComponent<RigidBody>();
    bool becameFrictionless = false;
    body.SetVelocity(Vec3(6.0f, 0.0f, 0.0f));
    for (int i = 0; i < 30; ++i) {
        body.AddVelocityChange(Vec3(0.5f, 0.0f, 0.0f));  // keep pressing on the wall
        Frames(1);
        // Remembered across the frames, because the window is short and the material may be back
        // to normal when the loop ends.
        becameFrictionless = becameFrictionless || collider.Material() != data.Material(data.dieMaterial);
    }
    EXPECT_TRUE(becameFrictionless);
}

class BustPlankTest : public TableMechanicsTest {
protected:
    BustPlankTest() {
        Floor();
        plank = &Spawned("BustPlank", Vec3(-15.0f, 11.0f, -6.0f), EulerDegrees(Vec3(0.0f, 30.0f, 0.0f)));
        physics = plank->GetComponent<BustPlankPhysics>();
        // A clip with a name and no samples is enough, since the recording output is asked just
        // for the name and volume.
        physics->throwClip = std::make_shared<AudioClip>(AudioClip{"plank", 44100, {}, nullptr});
        Frames(1);
    }
    Entity* plank = nullptr;
    BustPlankPhysics* physics = nullptr;
};

TEST_F(BustPlankTest, RestsLockedAtItsRecordedPose) {
    EXPECT_EQ(physics->iPosition, Vec3(-15.0f, 11.0f, -6.0f));
    EXPECT_TRUE(physics->rb->IsKinematic());
    // Half a second of physics with nothing under the plank: an unlocked body would fall and fail
    // the exact comparison.
    Frames(30);
    EXPECT_EQ(plank->Position(), physics->iPosition);
}

TEST_F(BustPlankTest, EachThrowStartsFromTheRestingPose) {
    // The second round begins with the plank far from its place and still moving, so it shows that
    // Throw() itself brings it back to the recorded pose.
    for (int round = 0; round < 2; ++round) {
        // Forgets the plays of the round before, so each round must add exactly one.
        audio.ClearPlays();
        physics->Throw();
        EXPECT_EQ(plank->Position(), physics->iPosition);
        EXPECT_NEAR(std::abs(glm::dot(plank->Rotation(), physics->iRotation)), 1.0f, 1e-6f);
        EXPECT_FALSE(physics->rb->IsKinematic());
        if (round == 0) {
            // From rest the velocity change is the whole velocity; a second throw adds to what is left.
            const Vec3 expected = data.throwForce * (physics->iRotation * VEC_RIGHT);
            // The throw force is applied as a change of velocity along the plank's own right,
            // turned by its resting rotation. The spin may differ from the authored one by up to
            // 1.
            EXPECT_LT(glm::distance(physics->rb->Velocity(), expected), 1e-3f);
            EXPECT_LE(glm::distance(physics->rb->AngularVelocity(), data.throwSpin), 1.0f + 1e-4f);
        }
        Frames(2);  // the host's own client plays it, a frame after the call went out
        ASSERT_EQ(audio.Plays().size(), 1u);
        EXPECT_EQ(audio.Plays()[0].clipName, "plank");
        EXPECT_EQ(audio.Plays()[0].volume, 1.0f);
        // With the two frames above this makes 90, or 1.5 s of flight.
        Frames(88);
        EXPECT_GT(glm::distance(plank->Position(), physics->iPosition), 5.0f) << "flung across";
    }
}

// A host and a remote client: what the host's table decides reaches the client through its calls.
class TableMechanicsSessionTest : public TableSessionTest {
protected:
    void SetUp() override {
        TableSessionTest::SetUp();
        AudioOutput::SetCurrent(&audio);
        // The remote scene alone gets a controller. Both peers run in this process and share it,
        // so plays from either side arrive in the one recorded list.
        remote.scene.CreateEntity("Game Audio").AddComponent<GameAudioController>();
    }
    void TearDown() override { AudioOutput::SetCurrent(nullptr); }

    int Layer(std::string_view name) const { return Constants::NameToLayer(name); }

    NullAudioOutput audio;
};

TEST_F(TableMechanicsSessionTest, LayerSetByTheHostReachesTheClient) {
    Entity& die = host.Spawn("Die", Vec3(0.0f, 0.75f, 0.0f));
    die.GetComponent<RigidBody>()->SetKinematic(true);
    Tick(3);
    Entity* copy = RemoteCopy(die);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
    // Called on the host's die, whose own layer must change too. The remote copy receives the same
    // call.
    die.GetComponent<InBoundsLayerHandler>()->CallRpcSyncLayer(Layer(Constants::LAYERS::IN_BOUNDS_OBJECT));
    Tick(2);
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::IN_BOUNDS_OBJECT));
    EXPECT_EQ(copy->layer, Layer(Constants::LAYERS::IN_BOUNDS_OBJECT));
}

TEST_F(TableMechanicsSessionTest, ClientCannotSendTheTablesClientCalls) {
    Entity& die = host.Spawn("Die", Vec3(0.0f, 0.75f, 0.0f));
    Entity& plank = host.Spawn("BustPlank", Vec3(0.0f, 5.0f, 0.0f));
    Tick(3);
    Entity* dieCopy = RemoteCopy(die);
    Entity* plankCopy = RemoteCopy(plank);
    ASSERT_NE(dieCopy, nullptr);
    ASSERT_NE(plankCopy, nullptr);
    LogCapture log;
    // The call is refused on the client at once with an error. The ticks that follow give a
    // wrongly sent one time to arrive, and neither peer may show a change.
    dieCopy->GetComponent<InBoundsLayerHandler>()->CallRpcSyncLayer(
        Layer(Constants::LAYERS::IN_BOUNDS_OBJECT));
    plankCopy->GetComponent<BustPlankPhysics>()->CallRpcPlayThrowClip();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC Function RpcSyncLayer called on client."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC Function RpcPlayThrowClip called on client."));
    Tick(3);
    EXPECT_EQ(dieCopy->layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
    EXPECT_EQ(die.layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
    EXPECT_TRUE(audio.Plays().empty());
}

TEST_F(TableMechanicsSessionTest, ClientsTriggersChangeNothing) {
    Entity& area = remote.scene.CreateEntity("In Bounds Area");
    area.layer = Layer(Constants::LAYERS::IN_BOUNDS_AREA);
    auto& trigger = area.AddComponent<BoxCollider>();
    trigger.size = Vec3(10.0f, 2.0f, 10.0f);
    trigger.isTrigger = true;
    Entity& die = host.Spawn("Die", Vec3(0.0f, 0.75f, -20.0f));
    die.GetComponent<RigidBody>()->SetKinematic(true);
    Tick(3);
    Entity* copy = RemoteCopy(die);
    ASSERT_NE(copy, nullptr);
    LogCapture log;
    // The die is at z = -20, outside this area, so the events are passed in by hand. On a client
    // they must neither change the layer nor try to send.
    copy->GetComponent<InBoundsLayerHandler>()->OnTriggerEnter(trigger);
    copy->GetComponent<InBoundsLayerHandler>()->OnTriggerExit(trigger);
    // Forty ticks outlast the half-second delay, so a task wrongly started by the client would
    // have shown itself.
    Tick(40);
    EXPECT_EQ(copy->layer, Layer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a client does not even try to send";
}

TEST_F(TableMechanicsSessionTest, PlankOnAClientIsSwitchedOffButStillPlaysTheThrow) {
    Entity& plank = host.Spawn("BustPlank", Vec3(0.0f, 5.0f, 0.0f));
    auto& physics = *plank.GetComponent<BustPlankPhysics>();
    Tick(3);
    Entity* copy = RemoteCopy(plank);
    ASSERT_NE(copy, nullptr);
    auto& copyPhysics = *copy->GetComponent<BustPlankPhysics>();
    EXPECT_TRUE(physics.Enabled());
    EXPECT_FALSE(copyPhysics.Enabled());
    EXPECT_TRUE(copy->GetComponent<RigidBody>()->IsKinematic()) << "moved only by the poses that arrive";
    // Different names for the two clips tell which peer's plank asked for each play.
    physics.throwClip = std::make_shared<AudioClip>(AudioClip{"host plank", 44100, {}, nullptr});
    copyPhysics.throwClip = std::make_shared<AudioClip>(AudioClip{"client plank", 44100, {}, nullptr});
    physics.Throw();
    Tick(2);
    // Both peers play it, each its own plank's clip (on this process's one controller).
    ASSERT_EQ(audio.Plays().size(), 2u);
    // The call carries no clip: each peer plays the one on its own plank. The order of the two
    // plays is checked as well.
    EXPECT_EQ(audio.Plays()[0].clipName, "client plank");
    EXPECT_EQ(audio.Plays()[1].clipName, "host plank");
    EXPECT_EQ(audio.Plays()[0].volume, 1.0f);
}

}  // namespace
}  // namespace sixdice
