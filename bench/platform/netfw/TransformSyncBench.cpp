/*
 * Measures what a host sends to keep twelve moving or resting bodies in step on one client, and
 * how long one send takes to encode, decode and quantise. Each traffic benchmark builds two
 * Process objects in one thread, starts the host before the client, spawns the dice, and ticks
 * both scenes until the client should hold them. Only then does it tick 60 frames per iteration
 * and report how far the counters have grown since. The in-memory runs count in a transport
 * wrapped round the host's own, while the ENet runs read totals from the transport itself. The
 * codec benchmarks need no scene: they work on two fixed baselines and a third set of poses.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/NetworkTransform.h"
#include "platform/netfw/TransformDelta.h"
#include "platform/netfw/TransformSnapshot.h"

namespace sixdice {
namespace {

// Also the number of objects the client must hold before a traffic benchmark starts to measure.
constexpr int BODIES = 12;
// Sets the clock step, the speed of the motion and the ticks per iteration together, so that one
// iteration stays one simulated second.
constexpr int FRAMES_PER_SECOND = 60;

// Counts the bytes and packets a host hands to its transport: the framework's payload, before ENet's
// headers.
class MeteredTransport final : public Transport {
public:
    // The counters belong to the benchmark function and must outlive this transport, which keeps
    // references to them.
    MeteredTransport(MemoryNetwork& network, std::uint64_t& bytes, std::uint64_t& packets)
        : inner_(network), bytes_(bytes), packets_(packets) {}

    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override {
        return inner_.Listen(address, port, maxPeers);
    }
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override {
        return inner_.Connect(address, port);
    }
    // Counts per call, before forwarding, so a packet sent to two peers counts twice and one that
    // never arrives still counts.
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override {
        bytes_ += packet.size();
        ++packets_;
        inner_.Send(peer, packet, channel);
    }
    void Disconnect(PeerId peer) override { inner_.Disconnect(peer); }
    bool Poll(TransportEvent& event) override { return inner_.Poll(event); }
    void Flush() override { inner_.Flush(); }
    void Shutdown() override { inner_.Shutdown(); }

private:
    MemoryTransport inner_;
    // References, because the factory gives the transport away as a unique_ptr and the benchmark
    // reads the totals from its own variables.
    std::uint64_t& bytes_;
    std::uint64_t& packets_;
};

// Holds every packet a process receives for `lagFrames` frames: the one-way delay of an internet
// link, so that acknowledgements are still on their way when the next snapshots are due.
class LaggingTransport final : public Transport {
public:
    // `frame` is the benchmark's own counter, shared by both ends; whoever ticks the scenes must
    // advance it, or nothing held is ever released.
    LaggingTransport(std::unique_ptr<Transport> inner, const int& frame, int lagFrames)
        : inner_(std::move(inner)), frame_(frame), lagFrames_(lagFrames) {}

    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override {
        return inner_->Listen(address, port, maxPeers);
    }
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override {
        return inner_->Connect(address, port);
    }
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override {
        inner_->Send(peer, packet, channel);
    }
    void Disconnect(PeerId peer) override { inner_->Disconnect(peer); }
    // Works in two steps: it drains the inner transport, stamping each event with the present
    // frame, then hands out at most the oldest one. With a lag of 3, an event picked up at frame
    // 10 is refused at frame 12 (12 - 10 = 2) and released at 13. Connects and disconnects wait in
    // the same queue as data, so the order of events is kept.
    bool Poll(TransportEvent& event) override {
        TransportEvent arrived;
        while (inner_->Poll(arrived)) {
            held_.push_back({frame_, std::move(arrived)});
        }
        // Testing the front is enough: the frame never goes back, so later entries cannot be
        // older. The empty test must come first, since front() on an empty deque is undefined.
        if (held_.empty() || frame_ - held_.front().first < lagFrames_) {
            return false;
        }
        event = std::move(held_.front().second);
        held_.pop_front();
        return true;
    }
    void Flush() override { inner_->Flush(); }
    void Shutdown() override { inner_->Shutdown(); }

private:
    std::unique_ptr<Transport> inner_;
    // Has to be a live reference: with a copy the difference in Poll would stay 0 and every event
    // would be held for good.
    const int& frame_;
    int lagFrames_;
    // Frame of arrival and event, oldest at the front.
    std::deque<std::pair<int, TransportEvent>> held_;
};

// One end of the connection, with its own clock, scene and manager. Both ends register the same
// "Die" template, so the name the host instantiates is known to the client too. With the automatic
// player off, the dice are the only objects the benchmarks spawn, which the later comparison with
// BODIES relies on.
struct Process {
    explicit Process(NetworkManager::TransportFactory factory) {
        manager.transportFactory = std::move(factory);
        manager.autoCreatePlayer = false;
        EntityTemplate die;
        die.components.push_back([](Entity& e) { e.AddComponent<NetworkTransform>(); });
        manager.SpawnTemplates().Register("Die", die);
    }
    // The order of these members matters: the scene is built on the clock and the manager inside
    // the scene, all before the constructor body uses the manager.
    ManualClock clock{1.0 / FRAMES_PER_SECOND};
    Scene scene{clock};
    NetworkManager& manager = scene.CreateEntity("Network").AddComponent<NetworkManager>();
};

// Moves twelve dice as a tumbling throw does; `frame` counts from the start of the motion.
void Tumble(std::vector<Entity*>& dice, int frame) {
    const float t = static_cast<float>(frame) / FRAMES_PER_SECOND;
    for (std::size_t i = 0; i < dice.size(); ++i) {
        // Three radians a second, with neighbouring dice one radian apart: die 2 at frame 60 has t
        // = 1 and phase 5. The pose depends on nothing but the frame and the index, so the motion
        // stays smooth only while the frame goes on from one iteration to the next.
        const float phase = t * 3.0f + static_cast<float>(i);
        // Keeps x within 4 and z within 3 of the centre; the absolute sine makes y bounce between
        // 0.5 and 1.5.
        dice[i]->SetPositionAndRotation(
            {std::sin(phase) * 4.0f, 0.5f + std::abs(std::sin(phase * 2.0f)), std::cos(phase) * 3.0f},
            glm::angleAxis(phase * 5.0f, glm::normalize(Vec3(1.0f, 0.3f, 0.2f))));
    }
}

// Runs whole simulated seconds as the benchmark's iterations and reports what the host sent in them;
// `frame` goes on counting the motion's frames.
void MeasureSeconds(benchmark::State& state, Process& host, Process& remote, std::vector<Entity*>& dice,
                    int& frame, bool moving, const std::uint64_t& bytes, const std::uint64_t& packets) {
    std::uint64_t seconds = 0;
    // `bytes` and `packets` refer to the live counters the transport adds to. Connecting and
    // spawning have already been counted, so the starting values are kept and subtracted at the
    // end.
    const std::uint64_t before = bytes;
    const std::uint64_t packetsBefore = packets;
    for (auto _ : state) {
        // The dice move before the host ticks, so that the tick works on this frame's poses.
        // `frame` advances even when nothing moves, because a lagging transport measures its delay
        // by it.
        for (int f = 0; f < FRAMES_PER_SECOND; ++f, ++frame) {
            if (moving) {
                Tumble(dice, frame);
            }
            host.scene.Tick();
            remote.scene.Tick();
        }
        ++seconds;
    }
    const auto perSecond = [&](std::uint64_t count) {
        // Guards against dividing by zero if no iteration ran. With 3 seconds and a growth of
        // 36000, the result is 12000.
        return static_cast<double>(count) / static_cast<double>(seconds == 0 ? 1 : seconds);
    };
    state.counters["host_bytes_per_second"] = perSecond(bytes - before);
    state.counters["host_packets_per_second"] = perSecond(packets - packetsBefore);
}

// A simulated second of twelve dice on a host with one remote client, moving (tumbling across the
// table) or resting; reports the bytes a second the host sends.
void TransformSyncSecond(benchmark::State& state, bool moving) {
    // The network and the counters are declared before the processes because the transports refer
    // to them; locals are destroyed in reverse order, so the processes go first.
    MemoryNetwork network;
    std::uint64_t bytes = 0;
    std::uint64_t packets = 0;
    Process host([&] { return std::make_unique<MeteredTransport>(network, bytes, packets); });
    Process remote([&] { return std::make_unique<MemoryTransport>(network); });
    host.manager.StartHost();
    remote.manager.StartClient();
    std::vector<Entity*> dice;
    for (int i = 0; i < BODIES; ++i) {
        Entity* die = host.manager.Instantiate("Die");
        // Lays the dice out in rows of four, 1.5 apart: die 6 is in column 2 of row 1, at (3.0,
        // 0.5, 1.5).
        die->SetPosition({static_cast<float>(i % 4) * 1.5f, 0.5f, static_cast<float>(i / 4) * 1.5f});
        host.manager.Server()->Spawn(*die);
        dice.push_back(die);
    }
    // Ten unmeasured frames for connecting and for the spawns to arrive.
    for (int i = 0; i < 10; ++i) {
        host.scene.Tick();
        remote.scene.Tick();
    }
    // Fails the run instead of reporting the traffic of fewer than twelve bodies. The null test
    // guards the call to Objects().
    if (remote.manager.Client() == nullptr || remote.manager.Client()->Objects().size() != BODIES) {
        state.SkipWithError("the client did not receive the spawns");
        return;
    }
    int frame = 0;
    MeasureSeconds(state, host, remote, dice, frame, moving, bytes, packets);
}

// As above with 50 ms each way (three frames), as between two phones over the internet: a send is
// due again before the acknowledgement of the last one is back.
void BM_TransformSyncTwelveBodiesMovingOverALaggingLink(benchmark::State& state) {
    constexpr int LAG_FRAMES = 3;
    MemoryNetwork network;
    std::uint64_t bytes = 0;
    std::uint64_t packets = 0;
    // Declared ahead of both processes, whose transports keep a reference to it.
    int frame = 0;
    Process host([&] {
        // The delay acts on receiving only. Send passes straight through to the meter, so bytes
        // are counted in the frame in which the host sends them.
        return std::make_unique<LaggingTransport>(std::make_unique<MeteredTransport>(network, bytes, packets),
                                                  frame, LAG_FRAMES);
    });
    Process remote([&] {
        return std::make_unique<LaggingTransport>(std::make_unique<MemoryTransport>(network), frame,
                                                  LAG_FRAMES);
    });
    host.manager.StartHost();
    remote.manager.StartClient();
    std::vector<Entity*> dice;
    for (int i = 0; i < BODIES; ++i) {
        Entity* die = host.manager.Instantiate("Die");
        host.manager.Server()->Spawn(*die);
        dice.push_back(die);
    }
    // `frame` must advance here as well, or the packets that set up the connection would never
    // leave the queues. Thirty frames leave room for ten one-way trips of three frames. The
    // measured motion then starts at frame 30, not 0.
    for (int i = 0; i < 30; ++i, ++frame) {
        host.scene.Tick();
        remote.scene.Tick();
    }
    if (remote.manager.Client() == nullptr || remote.manager.Client()->Objects().size() != BODIES) {
        state.SkipWithError("the client did not receive the spawns");
        return;
    }
    MeasureSeconds(state, host, remote, dice, frame, true, bytes, packets);
}
BENCHMARK(BM_TransformSyncTwelveBodiesMovingOverALaggingLink);

void BM_TransformSyncTwelveBodiesMoving(benchmark::State& state) {
    TransformSyncSecond(state, true);
}
BENCHMARK(BM_TransformSyncTwelveBodiesMoving);

void BM_TransformSyncTwelveBodiesResting(benchmark::State& state) {
    TransformSyncSecond(state, false);
}
BENCHMARK(BM_TransformSyncTwelveBodiesResting);

// As above over real ENet on loopback, paced at 60 frames a real second, so that the bytes include
// ENet's headers, acknowledgements and pings. One iteration is one second of wall time.
void TransformSyncOverEnet(benchmark::State& state, bool moving) {
    EnetSettings settings;
    settings.bindAddress = "127.0.0.1";
    // Filled in by the factory, so it is null until StartHost has run. It gives access to
    // BoundPort and the sent totals of the concrete ENet type.
    EnetTransport* hostTransport = nullptr;
    Process host([&] {
        auto transport = std::make_unique<EnetTransport>(settings);
        hostTransport = transport.get();
        return transport;
    });
    Process remote(EnetTransport::Factory(settings));
    // Port 0 lets the system pick a free port. The client can therefore be given its port only
    // after StartHost, from BoundPort.
    host.manager.networkPort = 0;
    remote.manager.networkAddress = "127.0.0.1";
    host.manager.StartHost();
    remote.manager.networkPort = hostTransport->BoundPort();
    remote.manager.StartClient();
    std::vector<Entity*> dice;
    for (int i = 0; i < BODIES; ++i) {
        Entity* die = host.manager.Instantiate("Die");
        host.manager.Server()->Spawn(*die);
        dice.push_back(die);
    }
    // Integer division gives 16666 microseconds. The sleep comes on top of the time the ticks
    // take.
    const auto frameTime = std::chrono::microseconds(1000000 / FRAMES_PER_SECOND);
    // About two seconds of real time for the handshake and the spawns, none of it measured.
    for (int i = 0; i < 2 * FRAMES_PER_SECOND; ++i) {
        host.scene.Tick();
        remote.scene.Tick();
        std::this_thread::sleep_for(frameTime);
    }
    if (remote.manager.Client() == nullptr || remote.manager.Client()->Objects().size() != BODIES) {
        state.SkipWithError("the client did not receive the spawns over ENet");
        return;
    }
    int frame = 0;
    std::uint64_t seconds = 0;
    // The transport's totals run from its creation, so the set-up traffic is taken off by
    // subtracting these.
    const std::uint64_t before = hostTransport->SentBytes();
    const std::uint64_t datagramsBefore = hostTransport->SentDatagrams();
    for (auto _ : state) {
        for (int f = 0; f < FRAMES_PER_SECOND; ++f, ++frame) {
            if (moving) {
                Tumble(dice, frame);
            }
            host.scene.Tick();
            remote.scene.Tick();
            // ENet times its pings and resends by the real clock, so ticking without a pause would
            // leave them out of proportion to the simulated seconds.
            std::this_thread::sleep_for(frameTime);
        }
        ++seconds;
    }
    const auto perSecond = [&](std::uint64_t count) {
        return static_cast<double>(count) / static_cast<double>(seconds == 0 ? 1 : seconds);
    };
    state.counters["wire_bytes_per_second"] = perSecond(hostTransport->SentBytes() - before);
    state.counters["wire_datagrams_per_second"] = perSecond(hostTransport->SentDatagrams() - datagramsBefore);
}

void BM_TransformSyncOverEnetMoving(benchmark::State& state) {
    TransformSyncOverEnet(state, true);
}
// Fixes the run at three paced seconds instead of letting the library choose a count; real time is
// used because the thread mostly sleeps.
BENCHMARK(BM_TransformSyncOverEnetMoving)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TransformSyncOverEnetResting(benchmark::State& state) {
    TransformSyncOverEnet(state, false);
}
BENCHMARK(BM_TransformSyncOverEnetResting)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Twelve tumbling bodies a send apart: the two tables a client holds, and the poses of the next send.
struct TwelveBodies {
    PoseTable previous;
    PoseTable baseline;
    std::vector<TransformSnapshot> next;

    TwelveBodies() {
        // Sequences 1 and 2 are the tables already held and 3 is the send to come, with host times
        // 33 ms apart.
        previous.sequence = 1;
        previous.hostTimeMs = 100000;
        baseline.sequence = 2;
        baseline.hostTimeMs = 100033;
        for (int send = 0; send < 3; ++send) {
            std::vector<TransformSnapshot>& poses = send == 0   ? previous.poses
                                                    : send == 1 ? baseline.poses
                                                                : next;
            for (std::uint32_t i = 0; i < BODIES; ++i) {
                const float f = static_cast<float>(i);
                // The same three radians a second as Tumble, at 30 sends a second, so each send
                // advances the phase by 0.1: body 4 has 4.0, 4.1 and 4.2.
                const float t = static_cast<float>(send) / 30.0f * 3.0f + f;
                // The ids run from 5 to 16 in the same order in all three sets, so each new pose
                // has its counterpart in both baselines.
                poses.push_back(TransformSnapshot::FromPose(
                    i + 5, {std::sin(t) * 4.0f, 0.5f + std::abs(std::sin(t * 2.0f)), std::cos(t) * 3.0f},
                    glm::angleAxis(t * 5.0f, glm::normalize(Vec3(1.0f, 0.3f, 0.2f))), false));
            }
        }
    }
};

void BM_SnapshotEncode(benchmark::State& state) {
    const TwelveBodies bodies;
    NetWriter writer;
    for (auto _ : state) {
        // Without this the messages would pile up in the writer and the size reported below would
        // cover every iteration, not one message.
        writer.Clear();
        Write(writer, MessageType::TransformDelta);
        Write(writer, MakeTransformDelta(3, 100066, bodies.next,
                                         Baselines{&bodies.baseline, &bodies.previous, nullptr}));
        benchmark::DoNotOptimize(writer.Bytes().data());
    }
    state.counters["bytes"] = static_cast<double>(writer.Size());
}
BENCHMARK(BM_SnapshotEncode);

void BM_SnapshotDecode(benchmark::State& state) {
    const TwelveBodies bodies;
    NetWriter writer;
    Write(writer, MessageType::TransformDelta);
    // Newest table first. Decoding must be given the same baselines as encoding, since the delta
    // was made against them.
    const Baselines baselines{&bodies.baseline, &bodies.previous, nullptr};
    const TransformDelta delta = MakeTransformDelta(3, 100066, bodies.next, baselines);
    Write(writer, delta);
    // Moving poses arrive rounded: the host keeps the same rounded ones.
    std::string hostError;
    const auto expected = ApplyTransformDelta(delta, baselines, hostError);
    for (auto _ : state) {
        // A fresh reader starts at the first byte again; the type is read before the delta because
        // it was written first.
        NetReader reader(writer.Bytes());
        const auto type = Read<MessageType>(reader);
        const auto received = Read<TransformDelta>(reader);
        std::string error;
        const auto poses = ApplyTransformDelta(received, baselines, error);
        // Both optionals are tested before they are dereferenced. The comparison is inside the
        // timed loop and so part of the reported time.
        if (!reader.Ok() || !poses || !expected || *poses != *expected) {
            state.SkipWithError("decode failed");
            break;
        }
        // Asks for every position and rotation, so that turning stored poses back into world
        // values is timed too.
        for (const TransformSnapshot& snapshot : *poses) {
            benchmark::DoNotOptimize(snapshot.Position());
            benchmark::DoNotOptimize(snapshot.Rotation());
        }
        benchmark::DoNotOptimize(type);
    }
}
BENCHMARK(BM_SnapshotDecode);

// Pose from world transform to wire and back for one body: the per-body cost on both ends.
void BM_PoseQuantiseRoundTrip(benchmark::State& state) {
    const Vec3 position{1.234f, 0.5f, -2.75f};
    const Quat rotation = glm::angleAxis(1.1f, glm::normalize(Vec3(0.3f, 1.0f, 0.2f)));
    for (auto _ : state) {
        const TransformSnapshot snapshot = TransformSnapshot::FromPose(1, position, rotation, false);
        // Keeps the compiler from dropping the conversions, whose results nothing else uses.
        benchmark::DoNotOptimize(snapshot.Position());
        benchmark::DoNotOptimize(snapshot.Rotation());
    }
}
BENCHMARK(BM_PoseQuantiseRoundTrip);

}  // namespace
}  // namespace sixdice
