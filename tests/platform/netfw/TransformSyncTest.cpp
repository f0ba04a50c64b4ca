/*
 * Checks how body poses travel from host to client, first in pieces and then end to end. The
 * pieces are the rounding of a pose, the delta coding against acknowledged sends, the bit codes,
 * the buffer that interpolates between samples and the estimate of the host's clock. The fixture
 * then runs a host and a remote client over an in-memory network, ticking the host first, and
 * counts the host's traffic. There a pose set on a host entity goes out as a delta, is buffered by
 * the client and shows on its copy a tenth of a second later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CountingTransport.h"
#include "TestNetComponents.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/NetworkTransform.h"
#include "platform/netfw/TransformDelta.h"
#include "platform/netfw/TransformSnapshot.h"

namespace sixdice {
namespace {

using test::CountingTransport;
using test::TrafficLog;

// At this rate a 30 Hz send falls on every second frame, which is what the limits of 29 to 31
// sends in 60 frames rest on.
constexpr double FRAME = 1.0 / 60.0;
constexpr auto SNAPSHOT = static_cast<std::uint32_t>(MessageType::TransformDelta);

// A quaternion and its negative are the same rotation, hence the abs. Rounding can lift the dot
// product above 1, where acos gives NaN, hence the min. For a quarter turn the dot is 0.7071, acos
// gives 45 degrees and doubling gives 90.
float AngleDegrees(const Quat& a, const Quat& b) {
    const float dot = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(dot));
}

TEST(TransformSnapshotEncoding, PositionsRoundTripToTheMillimetreAndClampAtTheRange) {
    struct Case {
        Vec3 position;
        Vec3 expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions are held in whole thousandths: 0.0004 rounds to 0 and 0.0006 to 0.001. Values past
    // 1000 are clamped on their own axis, and a NaN becomes 0 without touching the other two axes.
    const std::vector<Case> cases = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0004f, -0.0004f, 0.0006f}, {0.0f, 0.0f, 0.001f}},
        {{1.2345f, -7.891f, 30.5f}, {1.2345f, -7.891f, 30.5f}},
        {{-999.999f, 999.999f, 0.001f}, {-999.999f, 999.999f, 0.001f}},
        {{5000.0f, -5000.0f, 1.0f}, {1000.0f, -1000.0f, 1.0f}},
        {{nan, 2.0f, 3.0f}, {0.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        const TransformSnapshot sent = TransformSnapshot::FromPose(7, c.position, IdentityQuat(), false);
        NetWriter writer;
        Write(writer, sent);
        NetReader reader(writer.Bytes());
        const auto received = Read<TransformSnapshot>(reader);
        ASSERT_TRUE(reader.Ok() && reader.AtEnd()) << reader.Error();
        EXPECT_EQ(received.netId, 7u);
        // Exact equality is right here: FromPose has already rounded, so writing and reading must
        // lose nothing more.
        EXPECT_EQ(received.position, sent.position);
        for (int axis = 0; axis < 3; ++axis) {
            // Half a step of rounding is 0.0005; the rest is room for float error.
            EXPECT_NEAR(received.Position()[axis], c.expected[axis], 0.0006f) << "axis " << axis;
        }
    }
}

TEST(TransformSnapshotEncoding, SmallestThreeStaysWithinAQuarterOfADegree) {
    std::mt19937 random(3);
    std::normal_distribution<float> normal;
    std::vector<Quat> rotations = {IdentityQuat(), Quat(0.0f, 1.0f, 0.0f, 0.0f),
                                   // ties for the largest component, as the die faces' rotations have
                                   Quat(0.5f, -0.5f, -0.5f, -0.5f), Quat(0.5f, 0.5f, -0.5f, 0.5f),
                                   glm::angleAxis(glm::radians(90.0f), VEC_UP)};
    for (int i = 0; i < 20000; ++i) {
        // Four normal deviates scaled to unit length spread evenly over all rotations, so no
        // region is favoured. The fixed seed keeps the set the same from run to run.
        rotations.push_back(
            glm::normalize(Quat(normal(random), normal(random), normal(random), normal(random))));
    }
    float worst = 0.0f;
    for (const Quat& rotation : rotations) {
        // Both signs name one rotation but differ in the sign of the largest component, the one
        // that smallest-three coding leaves out. Each must decode to the same turn.
        for (const Quat& either : {rotation, -rotation}) {
            const std::optional<Quat> decoded = DecodeRotation(EncodeRotation(either));
            ASSERT_TRUE(decoded.has_value());
            EXPECT_NEAR(glm::length(*decoded), 1.0f, 1e-5f);
            worst = std::max(worst, AngleDegrees(*decoded, rotation));
        }
    }
    EXPECT_LT(worst, 0.25f);
}

// A host and a client side of the delta coding, the client acknowledging each send it receives.
TEST(TransformDeltaCoding, EverySendDecodesToTheHostsPosesWhateverIsLostOnTheWay) {
    struct Motion {
        const char* what;
        int lostEvery;  // every n-th send lost, 0 for none
    };
    const Motion motions[] = {
        {"nothing lost", 0}, {"every third send lost", 3}, {"every other send lost", 2}};
    for (const Motion& motion : motions) {
        std::deque<PoseTable> hostSent;
        std::deque<PoseTable> clientHeld;
        // The three newest sends known to have arrived, newest first; empty places mean no
        // baseline yet. The host may build only on these, as the client holds a table for each of
        // them.
        std::array<std::optional<std::uint32_t>, 3> acknowledged;
        std::size_t bytes = 0;
        std::uint32_t newest = 0;
        float worstDegrees = 0.0f;
        // Past 1024 sends, so the short sequences on the wire wrap at least once.
        for (std::uint32_t send = 1; send <= 1100; ++send) {
            std::vector<TransformSnapshot> poses;
            for (std::uint32_t body = 0; body < 6; ++body) {
                // Fast spins pass every component through the largest; one body lands and rests.
                const float t = std::min(static_cast<float>(send) / 30.0f, body == 0 ? 2.0f : 100.0f);
                // Body 0 reaches t = 2 at send 60 and stays there, marked at rest. For the others
                // t ends near 36.7, below the cap of 100, so they move throughout.
                const float phase = t * 3.0f + static_cast<float>(body);
                // The ids run 3, 5 up to 13, ascending because entries carry the gap to the id
                // before, and with holes so that the gaps are not all one. The last coordinate
                // falls to about -360, inside the range of 1000.
                poses.push_back(TransformSnapshot::FromPose(
                    body * 2 + 3,
                    {std::sin(phase) * 4.0f, 0.5f + std::abs(std::sin(phase * 2.0f)), -9.81f * t},
                    glm::angleAxis(phase * (5.0f + static_cast<float>(body)),
                                   glm::normalize(Vec3(1.0f, 0.3f * static_cast<float>(body), 0.2f))),
                    body == 0 && t >= 2.0f));
            }
            // Finds the table of a given send. Null means that there is no such sequence or that
            // its table is not held, and stands for an absent baseline in Baselines.
            auto table = [](const std::deque<PoseTable>& tables, std::optional<std::uint32_t> sequence) {
                const PoseTable* found = nullptr;
                for (const PoseTable& t : tables) {
                    found = sequence && t.sequence == *sequence ? &t : found;
                }
                return found;
            };
            const Baselines hostBaselines{table(hostSent, acknowledged[0]), table(hostSent, acknowledged[1]),
                                          table(hostSent, acknowledged[2])};
            const TransformDelta made = MakeTransformDelta(send, send * 33, poses, hostBaselines);
            // What the host keeps of the send: moving bodies rounded to their quanta, resting ones exact.
            std::string hostError;
            // The host decodes its own delta with the same baselines as the client, so both sides
            // keep the same rounded poses. If the host kept the exact ones instead, later
            // residuals would be taken from a baseline that the client does not have.
            const auto kept = ApplyTransformDelta(made, hostBaselines, hostError);
            ASSERT_TRUE(kept) << motion.what << ": " << hostError;
            ASSERT_EQ(kept->size(), poses.size());
            for (std::size_t i = 0; i < poses.size(); ++i) {
                const TransformSnapshot& exact = poses[i];
                const TransformSnapshot& rounded = (*kept)[i];
                if (exact.atRest) {
                    ASSERT_EQ(rounded, exact) << motion.what << " at send " << send;
                    continue;
                }
                ASSERT_EQ(rounded.netId, exact.netId);
                for (int axis = 0; axis < 3; ++axis) {
                    ASSERT_LE(std::abs(rounded.position[axis] - exact.position[axis]),
                              TransformDeltaEntry::MOVING_POSITION_QUANTUM / 2)
                        << motion.what << " at send " << send;
                }
                worstDegrees = std::max(worstDegrees, AngleDegrees(*rounded.Rotation(), *exact.Rotation()));
            }
            NetWriter writer;
            Write(writer, made);
            // Stored before the loss is decided, since a host cannot know at this point whether
            // the send will arrive. A lost send is simply never acknowledged, so it never becomes
            // a baseline.
            hostSent.push_back(MergePoses(hostBaselines[0], send, send * 33, *kept));
            if (motion.lostEvery != 0 && send % static_cast<std::uint32_t>(motion.lostEvery) == 0) {
                continue;
            }
            bytes += writer.Size();
            NetReader reader(writer.Bytes());
            auto delta = Read<TransformDelta>(reader);
            ASSERT_TRUE(reader.Ok() && reader.AtEnd()) << motion.what;
            // The wire carries the sequence modulo 1024. Send 1030 arrives as 6 and turns back
            // into 1030 because that is the candidate nearest to the newest received.
            delta.sequence = UnwrapSequence(delta.sequence, newest);
            ASSERT_EQ(delta.sequence, send) << motion.what;
            newest = send;
            Baselines clientBaselines{};
            std::uint32_t later = send;
            // Each age counts back from the baseline before it, not from this send, and 0 ends the
            // list. At send 7 with every other send lost, ages of 2, 2 and 2 would lead to 5, 3
            // and 1.
            for (size_t i = 0; i < 3 && delta.baselineAges[i] != 0; ++i) {
                later -= delta.baselineAges[i];
                clientBaselines[i] = table(clientHeld, later);
                ASSERT_NE(clientBaselines[i], nullptr) << motion.what;
            }
            std::string error;
            const auto decoded = ApplyTransformDelta(delta, clientBaselines, error);
            ASSERT_TRUE(decoded) << motion.what << ": " << error;
            ASSERT_EQ(*decoded, *kept) << motion.what << " at send " << send;
            // The client rebuilds the host's time from the delta and its baselines, so a wrong
            // time in one held table would carry over into later ones.
            ASSERT_EQ(HostTimeMs(delta, clientBaselines), send * 33) << motion.what;
            clientHeld.push_back(MergePoses(clientBaselines[0], send, send * 33, *decoded));
            // The acknowledged list reaches back over three received sends, so the eight newest
            // tables cover each baseline the host can name.
            if (clientHeld.size() > 8) {
                clientHeld.pop_front();
            }
            // The right side is built whole before the assignment, so the old entries move down
            // one place intact. The acknowledgement takes effect at once: the next send may
            // already build on this one.
            acknowledged = {send, acknowledged[0], acknowledged[1]};
        }
        // Six bodies sent whole every time would take about 16 bytes each.
        EXPECT_LT(bytes, 1100u * 6u * 8u) << motion.what;
        // Two rotation steps of rounding: under half a degree, a fraction of a pixel on a flying die.
        EXPECT_LT(worstDegrees, 0.5f) << motion.what;
    }
}

TEST(TransformDeltaCoding, ASpinningBodyIsPredictedToWithinItsRoundingWhateverTheWaitBetweenBaselines) {
    // Twenty radians a second about a tilted axis, as a thrown die spins between bounces.
    const auto pose = [](std::uint32_t send) {
        const float t = static_cast<float>(send) / 30.0f;
        return TransformSnapshot::FromPose(
            7, {0.0f, 2.0f, 0.0f}, glm::angleAxis(20.0f * t, glm::normalize(Vec3(0.3f, 1.0f, 0.5f))), false);
    };
    struct Wait {
        const char* what;
        std::uint32_t newestAge;  // sends from the newest baseline to this one
        std::uint32_t olderAge;   // from the older baseline to the newest
    };
    // In the first three the wait is a whole multiple of the spacing of the baselines: 1/1, 3/1
    // and 4/2. The turn between the baselines can then be repeated 1, 3 or 2 times to reach this
    // send. With 3/2 it would have to be repeated one and a half times.
    const Wait waits[] = {{"the send before", 1, 1},
                          {"acknowledgements three sends late", 3, 1},
                          {"a lost send between the baselines", 4, 2},
                          {"no whole number of turns", 3, 2}};
    for (const Wait& wait : waits) {
        // Starting at 40 keeps the unsigned subtractions below well above zero: the oldest
        // baseline used is 40 - 4 - 2 = 34.
        for (std::uint32_t send = 40; send < 100; send += 7) {
            PoseTable older{
                send - wait.newestAge - wait.olderAge, 0, {pose(send - wait.newestAge - wait.olderAge)}};
            PoseTable newer{send - wait.newestAge, 0, {pose(send - wait.newestAge)}};
            const Baselines baselines{&newer, &older, nullptr};
            const TransformDelta delta = MakeTransformDelta(send, 0, {pose(send)}, baselines);
            ASSERT_EQ(delta.entries.size(), 1u);
            const TransformDeltaEntry& entry = delta.entries.front();
            if (std::string(wait.what) == "no whole number of turns") {
                // The fit through two poses is all there is: far off at this speed, yet exact once decoded.
                std::string error;
                const auto decoded = ApplyTransformDelta(delta, baselines, error);
                ASSERT_TRUE(decoded) << error;
                EXPECT_LT(AngleDegrees(*decoded->front().Rotation(), *pose(send).Rotation()), 0.5f);
                continue;
            }
            ASSERT_EQ(entry.flags & TransformDeltaEntry::WHOLE_ROTATION, 0u) << wait.what;
            // The baselines were themselves rounded by FromPose, so even a perfect prediction can
            // miss by a step or two.
            for (const std::int32_t residual : entry.rotationResidual) {
                EXPECT_LE(std::abs(residual), 2) << wait.what << " at send " << send;
            }
        }
    }
}

TEST(BitStream, CodesRoundTripAtTheirLengthsAndAReaderRefusesWhatNoWriterLeaves) {
    struct Code {
        std::uint32_t value;
        int order;
        int length;
    };
    // The lengths follow the Exp-Golomb rule: with n the place of the highest bit of value +
    // 2^order, a code takes 2n + 1 - order bits. For 33 at order 5 the sum is 65, n is 6 and the
    // length 8. For 0xFFFFFFFF at order 0 the sum is 2^32, one bit more than 32 bits hold, and the
    // length is 65.
    const Code unsignedCodes[] = {{0, 0, 1},           {1, 0, 3},  {2, 0, 3},
                                  {3, 0, 5},           {0, 2, 3},  {3, 2, 3},
                                  {4, 2, 5},           {33, 5, 8}, {0xFFFFFFFFu, 0, 65},
                                  {0xFFFFFFFFu, 7, 58}};
    // The two limits matter most: the smallest int has no positive counterpart in 32 bits, so a
    // coding that negates it would overflow.
    const std::int32_t signedValues[] = {
        0, 1, -1, 5, -6, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    BitWriter writer;
    for (Code c : unsignedCodes) {
        EXPECT_EQ(BitWriter::UnsignedLength(c.value, c.order), c.length)
            << c.value << " at order " << c.order;
        writer.Unsigned(c.value, c.order);
    }
    for (std::int32_t v : signedValues) {
        writer.Signed(v, 3);
    }
    std::uint32_t pattern = 0x5A5;
    // 0x5A5 has its highest bit at place 10, so eleven bits are just enough, and losing either end
    // would show.
    writer.Bits(pattern, 11);
    BitReader reader(writer.Bytes());
    // The stream holds no markers between codes, so they must be read in the order and with the
    // code orders they were written with.
    for (const Code c : unsignedCodes) {
        std::uint32_t value = 1234;
        reader.Unsigned(value, c.order);
        EXPECT_EQ(value, c.value);
    }
    for (const std::int32_t v : signedValues) {
        std::int32_t value = 1234;
        reader.Signed(value, 3);
        EXPECT_EQ(value, v);
    }
    std::uint32_t bits = 0;
    reader.Bits(bits, 11);
    EXPECT_EQ(bits, 0x5A5u);
    EXPECT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());

    struct Refused {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool readsOne;  // the code itself reads; only what follows it is wrong
    };
    const Refused refused[] = {
        {"cut short", {0x00}, false},                         // zeros, then nothing
        {"more than 32 bits", {0, 0, 0, 0, 0x80, 0}, false},  // 32 zeros before the one
        {"a one in the padding", {0x81}, true},               // "1" then padding 0000001
        {"a whole spare byte", {0x80, 0x00}, true},           // "1", then eight bits unread
    };
    for (const Refused& r : refused) {
        BitReader broken(r.bytes);
        // Starts at 99 so that the 0 expected below proves that a refused code still sets the
        // output and leaves no stale value behind.
        std::uint32_t value = 99;
        broken.Unsigned(value, 0);
        EXPECT_EQ(broken.Ok(), r.readsOne) << r.what;
        EXPECT_EQ(value, 0u) << r.what;  // the one code either case can read is 0
        EXPECT_FALSE(broken.AtEnd()) << r.what;
    }
}

TEST(TransformDeltaCoding, ShortSequencesUnwrapNearTheNewestReceived) {
    struct Case {
        std::uint32_t sent;
        std::uint32_t newest;
    };
    // The result is the number with the same low ten bits that lies nearest to the newest. 5300 is
    // sent as 180; after 5000 the candidates are 4276 and 5300, at distances 724 and 300, so 5300
    // wins. The last case is 511 ahead, just under half of the 1024.
    const Case cases[] = {
        {1, 0},       {5, 0},       {1023, 1000}, {1024, 1023},   {1030, 1020}, {1020, 1030},  // a late one
        {4700, 5000}, {5300, 5000}, {2047, 2048}, {70000, 69900}, {512, 1},
    };
    for (const Case c : cases) {
        EXPECT_EQ(UnwrapSequence(c.sent & TransformDelta::SEQUENCE_MASK, c.newest), c.sent)
            << c.sent << " after " << c.newest;
    }
    // Sends count from 1: a lying host's 0 cannot name the start of the count.
    EXPECT_EQ(UnwrapSequence(0, 0), 1024u);
}

TEST(TransformSnapshotEncoding, BitsThatNameNoUnitQuaternionAreRefused) {
    // Index 0, all three others at the top of their range: their squares sum to 1.5.
    EXPECT_FALSE(DecodeRotation(0x3FFFFFFFu).has_value());
    TransformSnapshot snapshot = TransformSnapshot::FromPose(1, {}, IdentityQuat(), false);
    // FromPose produces only valid bits, so the bad ones are put in by hand. Read must then refuse
    // them through the reader's state, not only DecodeRotation by its empty result.
    snapshot.rotation = 0x3FFFFFFFu;
    NetWriter writer;
    Write(writer, snapshot);
    NetReader reader(writer.Bytes());
    Read<TransformSnapshot>(reader);
    EXPECT_FALSE(reader.Ok());
}

TEST(SnapshotBuffer, SamplesBetweenNeighboursAndHoldsAtTheEnds) {
    SnapshotBuffer buffer;
    const Quat quarter = glm::angleAxis(glm::radians(90.0f), VEC_UP);
    ASSERT_TRUE(buffer.Add({1.0, {0.0f, 0.0f, 0.0f}, IdentityQuat(), false}));
    ASSERT_TRUE(buffer.Add({1.1, {1.0f, 0.0f, 0.0f}, quarter, false}));
    ASSERT_TRUE(buffer.Add({1.2, {1.0f, 2.0f, 0.0f}, quarter, true}));
    // Late or repeated samples never rewrite the past.
    EXPECT_FALSE(buffer.Add({1.15, {9.0f, 9.0f, 9.0f}, IdentityQuat(), false}));
    EXPECT_FALSE(buffer.Add({1.2, {9.0f, 9.0f, 9.0f}, IdentityQuat(), false}));

    struct Case {
        double time;
        Vec3 position;
        float degreesAboutUp;
    };
    // 1.05 is halfway from 1.0 to 1.1, giving x = 0.5 and 45 degrees. 1.125 is a quarter of the
    // way from 1.1 to 1.2, giving y = 0.5. Times outside the samples hold the first or last pose
    // and do not extrapolate.
    const std::vector<Case> cases = {
        {0.5, {0.0f, 0.0f, 0.0f}, 0.0f},   {1.0, {0.0f, 0.0f, 0.0f}, 0.0f},
        {1.05, {0.5f, 0.0f, 0.0f}, 45.0f}, {1.125, {1.0f, 0.5f, 0.0f}, 90.0f},
        {1.2, {1.0f, 2.0f, 0.0f}, 90.0f},  {3.0, {1.0f, 2.0f, 0.0f}, 90.0f},
    };
    for (const Case& c : cases) {
        const std::optional<PoseSample> pose = buffer.Sample(c.time);
        ASSERT_TRUE(pose.has_value());
        EXPECT_NEAR(glm::distance(pose->position, c.position), 0.0f, 1e-4f) << "at " << c.time;
        // The angle is coarse near zero: a dot product one float step below 1 already reads as
        // about 0.04 degrees, so a tighter limit would fail on rounding alone.
        EXPECT_NEAR(AngleDegrees(pose->rotation, glm::angleAxis(glm::radians(c.degreesAboutUp), VEC_UP)),
                    0.0f, 0.05f)
            << "at " << c.time;
    }

    buffer.DropBefore(1.15);
    EXPECT_EQ(buffer.Size(), 2u);  // the stretch 1.1 .. 1.2 is still needed
    EXPECT_NEAR(buffer.Sample(1.15)->position.y, 1.0f, 1e-4f);
    EXPECT_FALSE(SnapshotBuffer().Sample(1.0).has_value());
}

TEST(HostClock, FollowsTheDelaySlowlyAndJumpsAfterAHitch) {
    HostClock clock;
    EXPECT_FALSE(clock.Known());
    clock.Observe(10.0, 2.0);
    EXPECT_DOUBLE_EQ(clock.HostTime(2.0), 10.0);
    // One late packet barely moves the estimate.
    clock.Observe(10.1, 2.2);
    // The first observation set the offset to 8.0 and this one suggests 7.9. The old offset would
    // give 10.2 and the new one 10.1; the estimate moves only the SMOOTHING share of the way.
    EXPECT_NEAR(clock.HostTime(2.2), 10.1 + 0.1 * (1.0 - HostClock::SMOOTHING), 1e-9);
    // A second-long gap in the host's clock is a new timeline.
    clock.Observe(20.0, 2.3);
    // Host time went on by 9.9 seconds while local time went on by 0.1, so the new offset of 17.7
    // is taken whole, without smoothing.
    EXPECT_DOUBLE_EQ(clock.HostTime(2.3), 20.0);
}

// A host with bodies and one remote client, both on manual clocks at 60 frames a second.
class TransformSyncTest : public ::testing::Test {
protected:
    // One side of the connection with its own clock, scene and manager. These are built in that
    // order, each from the one before, and all before the constructor's body configures the
    // manager. Both sides register the same templates, so a name spawned by the host is known to
    // the client.
    struct Process {
        explicit Process(std::function<std::unique_ptr<Transport>()> factory) {
            manager.transportFactory = std::move(factory);
            manager.autoCreatePlayer = false;
            EntityTemplate body;
            body.name = "Die";
            body.components.push_back([](Entity& e) { e.AddComponent<NetworkTransform>(); });
            manager.SpawnTemplates().Register("Die", body);
            EntityTemplate plain;
            plain.name = "Plain";
            plain.components.push_back([](Entity& e) { e.AddComponent<test::TestMarker>(); });
            manager.SpawnTemplates().Register("Plain", plain);
        }
        ManualClock clock{FRAME};
        Scene scene{clock};
        NetworkManager& manager = scene.CreateEntity("Network").AddComponent<NetworkManager>();
    };

    void SetUp() override {
        ASSERT_NE(host.manager.StartHost(), nullptr);
        ASSERT_NE(remote.manager.StartClient(), nullptr);
        // Gives the join some frames to finish in, so each test starts with a connected client.
        Tick(4);
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            host.scene.Tick();
            remote.scene.Tick();
        }
    }

    // The host's real time in the coming frame, when its send phase takes snapshots.
    double NextHostTime() const { return host.scene.Time().realTime + FRAME; }

    // The position is set before Spawn so that the client's copy starts there without needing a
    // snapshot. The two frames let the copy appear before CopyOf looks for it.
    Entity& SpawnDie(const Vec3& position = {}) {
        Entity& die = *host.manager.Instantiate("Die");
        die.SetPosition(position);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_TRUE(host.manager.Server()->Spawn(die));
        Tick(2);
        return die;
    }

    // The net id is what the two sides share. The entity must be spawned and already known to the
    // client, as the result is dereferenced without a check.
    Entity& CopyOf(const Entity& onHost) const {
        const std::uint32_t netId = onHost.GetComponent<NetworkIdentity>()->NetId();
        return *remote.manager.Client()->FindByNetId(netId);
    }

    std::uint64_t HostBytes() const { return traffic.bytes[0] + traffic.bytes[1]; }

    // Declared before both processes because their factories refer to these two. Members are
    // destroyed in reverse order, so the network and the log outlive the managers that use them.
    MemoryNetwork network;
    TrafficLog traffic;
    Process host{[this] { return std::make_unique<CountingTransport>(network, traffic); }};
    Process remote{[this] { return std::make_unique<MemoryTransport>(network); }};
};

TEST_F(TransformSyncTest, ClientPlaysTheHostsMotionBackOneHundredMillisecondsLate) {
    Entity& die = SpawnDie();
    Entity& copy = CopyOf(die);
    // Rests, slides one unit along x in one second, rests again.
    const auto hostX = [](double t) { return static_cast<float>(std::clamp(t - 0.5, 0.0, 1.0)); };
    const double start = host.scene.Time().realTime;
    float previous = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        // Taken before the tick, because the pose set now is sampled at the time of the coming
        // frame.
        const double t = NextHostTime() - start;
        die.SetPosition({hostX(t), 0.0f, 0.0f});
        Tick();
        const float shown = copy.Position().x;
        // At the two corners of the motion a 30 Hz send can only be one interval exact.
        const double played = t - 0.1;
        // Between two samples the client draws a straight line, which cuts the corner. At speed 1
        // with samples 1/30 second apart the error is at most a quarter of that, about 0.008, so
        // 0.02 covers it.
        const bool nearCorner = std::abs(played - 0.5) < 1.0 / 30.0 || std::abs(played - 1.5) < 1.0 / 30.0;
        EXPECT_NEAR(shown, hostX(played), nearCorner ? 0.02f : 0.002f) << "at " << t;
        EXPECT_GE(shown, previous - 1e-4f) << "moved backwards at " << t;
        previous = shown;
    }
    // By now playback is past 2.3 seconds and the motion ended at 1.5, so only the rounding of the
    // resting pose is left.
    EXPECT_NEAR(copy.Position().x, 1.0f, 0.0006f);
}

TEST_F(TransformSyncTest, MovingBodySendsAboutThirtyTimesASecondThenOnceReliablyAtRest) {
    Entity& die = SpawnDie();
    for (int frame = 1; frame <= 60; ++frame) {
        die.SetPosition({static_cast<float>(frame) * 0.01f, 0.0f, 0.0f});
        Tick();
    }
    Tick(4);
    // One second at 30 Hz gives 30 sends, and one more or less depending on where in the send
    // interval the motion began and ended.
    const std::size_t unreliable = traffic.CountOf(Channel::Unreliable, SNAPSHOT);
    EXPECT_GE(unreliable, 29u);
    EXPECT_LE(unreliable, 31u);
    EXPECT_EQ(traffic.CountOf(Channel::Reliable, SNAPSHOT), 1u);
    EXPECT_FALSE(die.GetComponent<NetworkTransform>()->IsMoving());

    Tick(60);
    EXPECT_EQ(traffic.CountOf(Channel::Unreliable, SNAPSHOT), unreliable);
    EXPECT_EQ(traffic.CountOf(Channel::Reliable, SNAPSHOT), 1u);
}

TEST_F(TransformSyncTest, APoseIsSentOnceWhileItsAcknowledgementIsAwayAndBodiesShareSends) {
    // No acknowledgement ever comes back: every send is built on nothing the client is known to hold.
    traffic.dropIncomingUnreliable = true;
    Entity& first = SpawnDie({0.0f, 0.0f, 0.0f});
    // One frame later than the first: its sends must still fall on the same frames.
    Entity& second = *host.manager.Instantiate("Die");
    // Spawned by hand, as SpawnDie would tick two frames, a full send interval, and the bodies
    // would fall into step by chance.
    ASSERT_TRUE(host.manager.Server()->Spawn(second));
    Tick(1);
    for (int frame = 1; frame <= 60; ++frame) {
        first.SetPosition({static_cast<float>(frame) * 0.01f, 0.0f, 0.0f});
        second.SetPosition({0.0f, static_cast<float>(frame) * 0.01f, 0.0f});
        Tick();
    }
    Tick(4);
    const std::size_t unreliable = traffic.CountOf(Channel::Unreliable, SNAPSHOT);
    // These are the limits for a single body. If each body had its own messages there would be
    // about 60.
    EXPECT_GE(unreliable, 29u);
    EXPECT_LE(unreliable, 31u);
    EXPECT_EQ(traffic.CountOf(Channel::Reliable, SNAPSHOT), 1u);
    Tick(60);
    EXPECT_EQ(traffic.CountOf(Channel::Unreliable, SNAPSHOT), unreliable);
    EXPECT_EQ(traffic.CountOf(Channel::Reliable, SNAPSHOT), 1u);
    EXPECT_NEAR(glm::distance(CopyOf(first).Position(), first.Position()), 0.0f, 0.0006f);
    EXPECT_NEAR(glm::distance(CopyOf(second).Position(), second.Position()), 0.0f, 0.0006f);
}

TEST_F(TransformSyncTest, RestingBodiesCostNoBytesAtAll) {
    std::vector<Entity*> dice;
    for (int i = 0; i < 12; ++i) {
        dice.push_back(&SpawnDie({static_cast<float>(i), 0.5f, 0.0f}));
    }
    Tick(10);
    // Read after ten quiet frames, so that the spawns and their last sends are not counted.
    const std::uint64_t before = HostBytes();
    Tick(120);
    EXPECT_EQ(HostBytes(), before);

    // Movement below the epsilons is rest too.
    dice[3]->SetPosition(dice[3]->Position() + Vec3(0.0004f, 0.0f, 0.0f));
    dice[4]->SetRotation(glm::angleAxis(glm::radians(0.05f), VEC_RIGHT));
    Tick(30);
    EXPECT_EQ(HostBytes(), before);
}

TEST_F(TransformSyncTest, FinalPoseArrivesEvenWhenEveryUnreliableSnapshotIsLost) {
    // Set before the spawn, so not one unreliable message about this body reaches the client. The
    // spawn itself still arrives.
    traffic.dropUnreliable = true;
    Entity& die = SpawnDie({0.0f, 1.0f, 0.0f});
    Entity& copy = CopyOf(die);
    // Tumbles across the table and lands on a face other than the one it started on.
    for (int frame = 1; frame <= 45; ++frame) {
        const float f = static_cast<float>(frame) / 45.0f;
        die.SetPositionAndRotation(
            {2.0f * f, 1.0f - 0.5f * f, -f},
            glm::angleAxis(glm::radians(270.0f * f), glm::normalize(Vec3(1.0f, 0.2f, 0.0f))));
        Tick();
    }
    EXPECT_EQ(copy.Position(), Vec3(0.0f, 1.0f, 0.0f));  // nothing got through yet
    // Half a second has to cover noticing the rest, the reliable send and the tenth of a second of
    // playback delay.
    Tick(30);
    EXPECT_NEAR(glm::distance(copy.Position(), die.Position()), 0.0f, 0.001f);
    EXPECT_LT(AngleDegrees(copy.Rotation(), die.Rotation()), 0.2f);
}

TEST_F(TransformSyncTest, TheHostsOwnClientIsNeverSentSnapshotsAndNeverWritesTheBody) {
    Entity& die = SpawnDie();
    for (int frame = 0; frame < 10; ++frame) {
        die.SetPosition({static_cast<float>(frame), 0.0f, 0.0f});
        Tick();
        // The host's body stays exactly where the host's own code put it.
        EXPECT_EQ(die.Position().x, static_cast<float>(frame));
    }
    // With the remote gone the host's own client is the only one left, so any bytes counted while
    // the body moves would be meant for it.
    remote.manager.StopClient();
    Tick(3);
    const std::uint64_t before = HostBytes();
    for (int frame = 0; frame < 10; ++frame) {
        die.SetPosition({-static_cast<float>(frame), 0.0f, 0.0f});
        Tick();
    }
    EXPECT_EQ(HostBytes(), before);
}

TEST_F(TransformSyncTest, MalformedSnapshotsAreDroppedWithAnErrorAndChangeNothing) {
    Entity& die = SpawnDie({1.0f, 2.0f, 3.0f});
    Entity& plain = *host.manager.Instantiate("Plain");
    ASSERT_TRUE(host.manager.Server()->Spawn(plain));
    Tick(2);
    Entity& copy = CopyOf(die);
    const std::uint32_t dieId = die.GetComponent<NetworkIdentity>()->NetId();
    const std::uint32_t plainId = plain.GetComponent<NetworkIdentity>()->NetId();

    // Builds a delta that needs no baseline, as position and rotation are both sent whole. The
    // first entry's gap counts from 0 and so is the net id itself. Each case below spoils one
    // thing in it.
    const auto delta = [](std::uint32_t netId, std::uint32_t rotation, std::int32_t x) {
        TransformDelta d;
        d.sequence = 100000;
        d.elapsedMs = 100000;
        TransformDeltaEntry entry;
        entry.netIdGap = netId;
        entry.flags = TransformDeltaEntry::AT_REST | TransformDeltaEntry::WHOLE_POSITION |
                      TransformDeltaEntry::WHOLE_ROTATION;
        // Counted in thousandths, so 5000 means 5.0. That differs from the die's pose on each
        // axis, so a wrongly applied message would show. The 2000000 used below means 2000, past
        // the limit of 1000.
        entry.position = {x, 5000, 5000};
        entry.rotation = rotation;
        d.entries.push_back(entry);
        return d;
    };
    const auto bytesOf = [](const TransformDelta& d, const std::vector<std::uint8_t>& tail) {
        NetWriter writer;
        Write(writer, MessageType::TransformDelta);
        Write(writer, d);
        writer.WriteBytes(tail);
        return writer.Bytes();
    };
    const auto message = [&](std::uint32_t netId, std::uint32_t rotation, std::int32_t x,
                             const std::vector<std::uint8_t>& tail) {
        return bytesOf(delta(netId, rotation, x), tail);
    };
    TransformDelta onUnknownBaseline = delta(dieId, EncodeRotation(IdentityQuat()), 5000);
    onUnknownBaseline.baselineAges[0] = 7;
    TransformDelta pastTheLastId = delta(dieId, EncodeRotation(IdentityQuat()), 5000);
    pastTheLastId.entries.push_back(pastTheLastId.entries.front());
    // Added to the first id in 32 bits, this gap would wrap round to the id just before it,
    // breaking the ascending order.
    pastTheLastId.entries.back().netIdGap = 0xFFFFFFFFu;
    TransformDelta residualWithoutBaseline = delta(dieId, EncodeRotation(IdentityQuat()), 5000);
    // Without the whole flags the entry claims to be a difference from a baseline, yet the delta
    // names none.
    residualWithoutBaseline.entries.front().flags = 0;
    const std::uint32_t identityBits = EncodeRotation(IdentityQuat());
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    std::vector<std::uint8_t> truncated = message(dieId, identityBits, 5000, {});
    truncated.resize(truncated.size() - 2);
    const std::vector<Case> cases = {
        {"truncated", truncated, "Dropped a malformed transform snapshot"},
        {"trailing bytes", message(dieId, identityBits, 5000, {0x01}),
         "Dropped a malformed transform snapshot"},
        {"beyond the range", message(dieId, identityBits, 2000000, {}),
         "Dropped a malformed transform snapshot"},
        {"not a rotation", message(dieId, 0x3FFFFFFFu, 5000, {}), "Dropped a malformed transform snapshot"},
        {"no NetworkTransform", message(plainId, identityBits, 5000, {}), "it has no NetworkTransform"},
        {"on a baseline never acknowledged", bytesOf(onUnknownBaseline, {}), "never acknowledged"},
        {"net ids past the largest", bytesOf(pastTheLastId, {}), "not in net id order"},
        {"a difference from nothing", bytesOf(residualWithoutBaseline, {}), "does not hold"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that an error logged by one cannot satisfy the next.
        LogCapture log;
        remote.manager.Client()->HandleMessage(c.bytes);
        // A third of a second is well past the playback delay, so a pose accepted by mistake would
        // have moved the copy by now.
        Tick(20);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.name;
        EXPECT_EQ(copy.Position(), Vec3(1.0f, 2.0f, 3.0f)) << c.name;
        EXPECT_EQ(copy.GetComponent<NetworkTransform>()->Buffer().Size(), 0u) << c.name;
    }

    // A pose for a body this client does not know (yet, or any more) is quietly ignored.
    LogCapture log;
    // No body has the id 9999. The plain entity above is known to the client but cannot take a
    // pose, which is why that case is an error and this one is not.
    remote.manager.Client()->HandleMessage(message(9999, identityBits, 5000, {}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace sixdice
