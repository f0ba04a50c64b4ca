/*
 * Checks a die's flags, contact sounds and remote calls between a host and a remote client, which
 * run as two scenes in one process. Flags set on the host reach the client's copy over the next
 * frames, and a sound call makes each peer play the clip that fits the flag it holds itself. Both
 * peers record into the same audio output, so the session fixture ticks the scenes in turn and
 * empties the record before each tick to tell their sounds apart.
 */
#include "table/DieStateController.h"

#include <gtest/gtest.h>

#include <memory>

#include "TableSession.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/netfw/RemoteCallRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "table/BustPlankPhysics.h"
#include "table/DiePhysicsHandler.h"
#include "table/GameAudioController.h"
#include "table/InBoundsLayerHandler.h"

namespace sixdice {
namespace {

TEST(DieHitVolumeTest, SpeedOfOneOrLessIsSilentAndFiveOrMoreIsFull) {
    struct Case {
        float speed;
        float volume;
    };
    // The cases fit a straight line between the two ends: a speed of 3 gives (3 - 1) / 4 = 0.5.
    // Below 1 and above 5 the result is held at 0 and 1.
    for (const Case c :
         {Case{0.5f, 0.0f}, Case{1.0f, 0.0f}, Case{3.0f, 0.5f}, Case{5.0f, 1.0f}, Case{7.0f, 1.0f}}) {
        EXPECT_FLOAT_EQ(DieStateController::HitVolume(c.speed), c.volume) << "speed " << c.speed;
    }
}

TEST_F(TableSessionTest, TableClientCallsAreRegisteredUnderTheirIdentifiers) {
    host.Spawn("Die", Vec3(0.0f));
    host.Spawn("BustPlank", Vec3(0.0f, 5.0f, 0.0f));
    struct Case {
        std::uint32_t id;
        const char* name;
        const char* className;
    };
    // The ids are written out as plain numbers because calls are looked up by them. A changed id
    // makes the lookup come back empty here.
    for (const Case c : {Case{0x8A6D5BFD, "RpcPlaySelectedSound", "DieStateController"},
                         Case{0x7DD4E2D3, "RpcPlayHitSound", "DieStateController"},
                         Case{0xB3471CF3, "RpcPlayThrowClip", "BustPlankPhysics"},
                         Case{0x42C0E92D, "RpcSyncLayer", "InBoundsLayerHandler"}}) {
        const RemoteCallInfo* call = RemoteCallRegistry::Instance().Find(c.id);
        // The test has to stop on a null result, since the next lines read through the pointer.
        ASSERT_NE(call, nullptr) << c.name;
        EXPECT_EQ(call->name, c.name);
        EXPECT_EQ(call->className, c.className);
        EXPECT_EQ(call->kind, RemoteCallKind::ClientCall);
        EXPECT_EQ(RemoteCallRegistry::Instance().ClassChannel(c.className), 0) << c.className;
    }
}

// A host with one die spawned, known to the remote client. Both peers play through this process's one
// audio controller, whose clips are named after their sound.
class DieStateSessionTest : public TableSessionTest {
protected:
    void SetUp() override {
        TableSessionTest::SetUp();
        AudioOutput::SetCurrent(&audio);
        Entity& globals = host.scene.CreateEntity("Game Audio");
        controller = &globals.AddComponent<GameAudioController>();
        // With one clip for each type there is nothing to pick at random, so the clip name tells
        // exactly which sound was asked for.
        controller->select = {Clip("select")};
        controller->deselect = {Clip("deselect")};
        controller->dieHitClips = {Clip("hit")};
        // Both peers may play the same type in one instant of the host's clock.
        controller->repeatDelay = -1.0f;
        die = &host.Spawn("Die", Vec3(0.0f, 3.0f, 0.0f));
        // The spawned die needs a few frames to reach the client, so its copy can be looked up
        // only after these ticks.
        Tick(3);
        remoteDie = RemoteCopy(*die);
        ASSERT_NE(remoteDie, nullptr);
    }
    // The current output is a member of this fixture, so it has to be withdrawn before the fixture
    // is destroyed.
    void TearDown() override { AudioOutput::SetCurrent(nullptr); }

    static AudioClipPtr Clip(const char* name) {
        return std::make_shared<AudioClip>(AudioClip{name, 44100, {}, nullptr});
    }

    DieStateController& HostState() const { return *die->GetComponent<DieStateController>(); }
    DieStateController& RemoteState() const { return *remoteDie->GetComponent<DieStateController>(); }

    // What each peer played over the next two frames (the host's own client reads what its host
    // sent at the end of a frame on the next one).
    struct Played {
        std::vector<NullAudioOutput::PlayRecord> host;
        std::vector<NullAudioOutput::PlayRecord> remote;
    };
    Played NextFrames() {
        Played played;
        for (int i = 0; i < 2; ++i) {
            // Clearing before each tick credits a sound to the scene that has just ticked. It also
            // drops whatever was played before this call, so direct calls that play at once must
            // be checked without NextFrames.
            audio.ClearPlays();
            host.scene.Tick();
            played.host.insert(played.host.end(), audio.Plays().begin(), audio.Plays().end());
            audio.ClearPlays();
            // The client ticks after the host, so it can still receive in this round what the host
            // sent at the end of its frame.
            remote.scene.Tick();
            played.remote.insert(played.remote.end(), audio.Plays().begin(), audio.Plays().end());
        }
        // The record is left empty, so sounds already returned to the caller are not counted
        // again.
        audio.ClearPlays();
        return played;
    }

    NullAudioOutput audio;
    GameAudioController* controller = nullptr;
    Entity* die = nullptr;
    Entity* remoteDie = nullptr;
};

TEST_F(DieStateSessionTest, OnlyTheHostSimulatesTheDie) {
    // The floor exists in the host's scene alone. A client copy that simulated itself would fall
    // past this height and drift away from the host's die.
    Entity& floor = host.scene.CreateEntity("Floor");
    floor.SetPosition(Vec3(0.0f, -0.5f, 0.0f));
    floor.AddComponent<BoxCollider>().size = Vec3(40.0f, 1.0f, 40.0f);
    EXPECT_TRUE(die->GetComponent<DiePhysicsHandler>()->Enabled());
    EXPECT_TRUE(die->GetComponent<BoxCollider>()->Enabled());
    EXPECT_FALSE(remoteDie->GetComponent<DiePhysicsHandler>()->Enabled());
    EXPECT_FALSE(remoteDie->GetComponent<BoxCollider>()->Enabled());
    Tick(240);
    EXPECT_LT(die->Position().y, 1.0f) << "the host's die fell and came to rest";
    EXPECT_LT(glm::distance(remoteDie->Position(), die->Position()), 1e-2f)
        << "the client shows the host's pose";
}

TEST_F(DieStateSessionTest, FlagsReachTheClient) {
    // State sets the visible flag on the host's die, and it is that flag which the client must
    // receive.
    die->GetComponent<DiePhysicsHandler>()->State(DieState::Active);
    HostState().isSelected.Set(true);
    Tick(2);
    EXPECT_TRUE(RemoteState().isVisible);
    EXPECT_TRUE(RemoteState().isSelected);
    die->GetComponent<DiePhysicsHandler>()->State(DieState::Ready);
    Tick(2);
    EXPECT_FALSE(RemoteState().isVisible);
}

TEST_F(DieStateSessionTest, SelectionSoundFollowsTheFlagEachClientHolds) {
    HostState().isSelected.Set(true);
    // These two frames bring the flag to the client before the call is made, so this test does not
    // depend on the order in which the two are sent.
    Tick(2);
    HostState().CallRpcPlaySelectedSound();
    Played played = NextFrames();
    ASSERT_EQ(played.host.size(), 1u);
    EXPECT_EQ(played.host[0].clipName, "select");
    EXPECT_EQ(played.host[0].volume, 1.0f);
    ASSERT_EQ(played.remote.size(), 1u);
    EXPECT_EQ(played.remote[0].clipName, "select");

    HostState().isSelected.Set(false);
    Tick(2);
    HostState().CallRpcPlaySelectedSound();
    played = NextFrames();
    ASSERT_EQ(played.host.size(), 1u);
    EXPECT_EQ(played.host[0].clipName, "deselect");
    ASSERT_EQ(played.remote.size(), 1u);
    EXPECT_EQ(played.remote[0].clipName, "deselect");
}

TEST_F(DieStateSessionTest, ClientHearsTheRightSoundWhenTheCallFollowsTheChangeAtOnce) {
    // As the dice player toggles: the flag changes and the call goes out in the same frame.
    for (const bool selected : {true, false}) {
        // No frame runs between the change and the call. On the first pass, a flag that arrived
        // after the call would make the client play the deselect clip.
        HostState().isSelected.Set(selected);
        HostState().CallRpcPlaySelectedSound();
        const Played played = NextFrames();
        const char* expected = selected ? "select" : "deselect";
        ASSERT_EQ(played.host.size(), 1u);
        EXPECT_EQ(played.host[0].clipName, expected);
        ASSERT_EQ(played.remote.size(), 1u);
        EXPECT_EQ(played.remote[0].clipName, expected) << "the flag travels ahead of the call";
    }
}

TEST_F(DieStateSessionTest, ClientDecidesByTheFlagItHolds) {
    // A client that (somehow) holds another value than the host plays by its own.
    RemoteState().isSelected.Set(true);
    // The host's own flag is still false, so one call has to give two different clips. This shows
    // that the call does not carry the host's choice with it.
    HostState().CallRpcPlaySelectedSound();
    const Played played = NextFrames();
    ASSERT_EQ(played.host.size(), 1u);
    EXPECT_EQ(played.host[0].clipName, "deselect");
    ASSERT_EQ(played.remote.size(), 1u);
    EXPECT_EQ(played.remote[0].clipName, "select");
}

TEST_F(DieStateSessionTest, ContactOnTheHostSoundsOnEveryClientByImpactSpeed) {
    auto& body = *die->GetComponent<RigidBody>();
    // A locked die makes no contact sound, so the body must be unlocked before the contact is
    // handed in.
    body.SetKinematic(false);
    Tick(1);
    // The contact is passed in directly instead of being simulated, which fixes the speed: a
    // relative velocity of length 3 gives a volume of 0.5.
    HostState().OnCollisionEnter(Collision{nullptr, nullptr, Vec3(0.0f, -3.0f, 0.0f), Vec3(0.0f), VEC_UP});
    const Played played = NextFrames();
    ASSERT_EQ(played.host.size(), 1u);
    EXPECT_EQ(played.host[0].clipName, "hit");
    EXPECT_FLOAT_EQ(played.host[0].volume, 0.5f);
    ASSERT_EQ(played.remote.size(), 1u);
    EXPECT_FLOAT_EQ(played.remote[0].volume, 0.5f);
}

TEST_F(DieStateSessionTest, LockedDieAndClientCopiesMakeNoContactSound) {
    auto& body = *die->GetComponent<RigidBody>();
    body.SetKinematic(true);
    LogCapture log;
    // A speed of 7 would sound at full volume on a free die. The silence therefore comes from the
    // lock on the host and the missing authority on the client, not from a weak hit.
    const Collision hit{nullptr, nullptr, Vec3(0.0f, -7.0f, 0.0f), Vec3(0.0f), VEC_UP};
    HostState().OnCollisionEnter(hit);
    RemoteState().OnCollisionEnter(hit);
    const Played played = NextFrames();
    EXPECT_TRUE(played.host.empty());
    EXPECT_TRUE(played.remote.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a client without authority does not even try to send";
}

TEST_F(DieStateSessionTest, ClientCannotSendTheClientCalls) {
    LogCapture log;
    RemoteState().CallRpcPlaySelectedSound();
    RemoteState().CallRpcPlayHitSound(1.0f);
    // The errors are logged during the calls themselves, so they can be checked before any frame
    // runs.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC Function RpcPlaySelectedSound called on client."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC Function RpcPlayHitSound called on client."));
    // Two rounds of frames give a call that had slipped through the time to be heard on either
    // peer.
    const Played played = NextFrames();
    EXPECT_TRUE(played.host.empty());
    EXPECT_TRUE(played.remote.empty());
}

TEST_F(DieStateSessionTest, HitVolumeFromTheWireIsKeptInRange) {
    LogCapture log;
    // Calling the receiving method directly plays at once, so no frame is needed. NaN fails every
    // ordered comparison and would pass through a plain range check, so it is turned into 0 and
    // logged, while 9 is cut to 1.
    RemoteState().RpcPlayHitSound(std::numeric_limits<float>::quiet_NaN());
    RemoteState().RpcPlayHitSound(9.0f);
    // The bad value still starts a sound, at volume 0. Both starts are recorded in the same
    // instant because the fixture's negative repeat delay lets them through.
    ASSERT_EQ(audio.Plays().size(), 2u);
    EXPECT_EQ(audio.Plays()[0].volume, 0.0f);
    EXPECT_EQ(audio.Plays()[1].volume, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RpcPlayHitSound: volume is not a number"));
}

}  // namespace
}  // namespace sixdice
