/*
 * Plays whole network sessions over real ENet sockets on loopback, with host, clients and hostile
 * peers living in one test process. An EnetPeer holds a clock, a scene and a manager that records
 * session events; TickUntil ticks the listed peers in turn until a condition holds, so a peer left
 * off the list stands still. The host must start first, because it binds a port picked by the
 * system, which the test reads back and gives to the client before that one starts. Raw
 * transports, driven by hand inside the wait conditions, take the part of peers that stay silent,
 * send garbage or never finish joining.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestNetComponents.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetWriter.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/NetworkTransform.h"

namespace sixdice {
namespace {

using test::TestPlayer;
using test::TestThing;

// Real UDP on loopback: every wait is bounded, so a broken build fails instead of hanging; the bound is
// far above what a loaded machine takes, as only a broken build reaches it.
constexpr auto WAIT_LIMIT = std::chrono::seconds(30);

// Keeps session events as text in the order they occur. Each override still calls the base class,
// so recording does not replace the manager's own handling.
class RecordingManager : public NetworkManager {
public:
    std::vector<std::string> events;

    void OnServerConnect(NetworkConnection& connection) override {
        // The base runs first on the server side, so an event in the list means the manager's
        // handling of it has returned.
        NetworkManager::OnServerConnect(connection);
        events.push_back("server connect " + std::to_string(connection.ConnectionId()));
    }
    void OnServerDisconnect(NetworkConnection& connection) override {
        NetworkManager::OnServerDisconnect(connection);
        events.push_back("server disconnect " + std::to_string(connection.ConnectionId()));
    }
    void OnClientConnect(NetworkConnection& connection) override {
        events.push_back("client connect");
        NetworkManager::OnClientConnect(connection);
    }
    void OnClientDisconnect(NetworkConnection& connection) override {
        // Recorded before the base call, so any event that the base call sets off lands after this
        // one.
        events.push_back("client disconnect");
        NetworkManager::OnClientDisconnect(connection);
    }

    // Compares whole strings, so "server connect 1" is not found in "server connect 10". Events
    // are not removed, so one seen in an earlier step still counts later.
    bool Saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// One process of a session over ENet; remembers its last transport to learn the port it bound.
struct EnetPeer {
    explicit EnetPeer(EnetSettings settings = {}) {
        // The settings are a copy, so forcing loopback here leaves the caller's object alone and
        // holds whatever else the test chose.
        settings.bindAddress = "127.0.0.1";
        // The closure keeps this peer's address and writes to it at each start, so a peer has to
        // stay where it was built.
        manager.transportFactory = [this, settings] {
            auto transport = std::make_unique<EnetTransport>(settings);
            // The returned pointer owns the transport and this one does not. It may be read only
            // while the manager still holds that transport, and a later start replaces it.
            lastTransport = transport.get();
            return transport;
        };
        manager.networkAddress = "127.0.0.1";
        // Port 0 asks the system for a free port, so parallel runs do not collide. A client cannot
        // use 0 and gets the host's bound port before it starts.
        manager.networkPort = 0;
        manager.playerTemplateId = "Player";
        EntityTemplate player;
        player.name = "Player";
        // LocalPlayer and the tests find players by this tag; without it a spawned player would go
        // unnoticed and the waits would run out.
        player.tag = "NetworkPlayer";
        player.components.push_back([](Entity& e) { e.AddComponent<TestPlayer>(); });
        manager.SpawnTemplates().Register("Player", player);
        EntityTemplate thing;
        thing.name = "Thing";
        thing.components.push_back([](Entity& e) { e.AddComponent<TestThing>(); });
        manager.SpawnTemplates().Register("Thing", thing);
        EntityTemplate die;
        die.name = "Die";
        die.components.push_back([](Entity& e) { e.AddComponent<NetworkTransform>(); });
        // Each peer registers the same ids in its constructor, so an entity spawned on the host
        // has a matching template on the client.
        manager.SpawnTemplates().Register("Die", die);
    }

    // Null until the player's spawn has arrived and been marked as local, which is why tests use
    // it as the sign that joining is done. An entity with the player tag must carry a TestPlayer,
    // as the component is used unchecked.
    TestPlayer* LocalPlayer() const {
        for (Entity* entity : scene.FindAllWithTag("NetworkPlayer")) {
            if (entity->GetComponent<TestPlayer>()->IsLocalPlayer()) {
                return entity->GetComponent<TestPlayer>();
            }
        }
        return nullptr;
    }

    EnetTransport* lastTransport = nullptr;
    // Scene time moves by a fixed 1/60 s frame, apart from real time: 120 ticks make 2 s of it
    // however fast the loop runs.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    // Members are built in the order declared: the scene needs the clock, and the manager lives on
    // an entity of the scene. Moving one of these lines up would use an object that is not built
    // yet.
    RecordingManager& manager = scene.CreateEntity("Network").AddComponent<RecordingManager>();
};

// Ticks the given processes until `done` holds or the wait limit passes.
bool TickUntil(const std::vector<EnetPeer*>& peers, const std::function<bool()>& done) {
    // Real time, not the scene's clock, because sockets and ENet's time-outs run on real time.
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    // The condition is tested before the first tick and then only between whole rounds. One that
    // already holds costs no tick, and one that sees an event also sees everything the rest of
    // that tick did.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Ticked in list order: with host and remote listed, the remote can answer in the same
        // round what the host has just sent.
        for (EnetPeer* peer : peers) {
            peer->scene.Tick();
        }
        // Gives the system time to deliver datagrams and keeps the loop from burning a core while
        // it waits out real time-outs.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// gtest builds a new fixture for each test, so sockets, connection ids and recorded events start
// afresh.
class EnetSessionTest : public ::testing::Test {
protected:
    bool TickBothUntil(const std::function<bool()>& done) { return TickUntil({&host, &remote}, done); }

    std::uint16_t StartHost() {
        EXPECT_NE(host.manager.StartHost(), nullptr);
        // Gives 0 when no transport was made, and callers assert on that. The checks here are
        // EXPECT because ASSERT needs a function that returns void.
        return host.lastTransport != nullptr ? host.lastTransport->BoundPort() : 0;
    }

    void StartBoth() {
        const std::uint16_t port = StartHost();
        ASSERT_NE(port, 0);
        remote.manager.networkPort = port;
        ASSERT_NE(remote.manager.StartClient(), nullptr);
        // Waits for both ends to agree: the remote has its own player, the host counts its local
        // client and the remote, and the remote knows both players' entities. Without the last, a
        // test could look up the host player's copy before it arrived.
        ASSERT_TRUE(TickBothUntil([&] {
            return remote.LocalPlayer() != nullptr && host.manager.Server()->Connections().size() == 2 &&
                   remote.manager.Client()->Objects().size() == 2;
        }));
    }

    TestPlayer& HostCopyOfRemotePlayer() const {
        // The host's own client is connection 0, so the first to come from outside is 1; 0 is its
        // first player. Nothing is checked on the way, so call this only after StartBoth.
        return *host.manager.Server()->FindConnection(1)->PlayerFor(0)->GetComponent<TestPlayer>();
    }

    template <class T>
    T* RemoteCopy(const NetComponent& onHost) const {
        // The network id is what both ends share; the entities themselves differ. Null before the
        // spawn arrives and after the copy is removed.
        Entity* entity = remote.manager.Client()->FindByNetId(onHost.NetId());
        return entity != nullptr ? entity->GetComponent<T>() : nullptr;
    }

    EnetPeer host;
    EnetPeer remote;
};

TEST_F(EnetSessionTest, ClientJoinsAndEverythingTravelsBothWays) {
    StartBoth();
    EXPECT_TRUE(host.manager.Saw("server connect 1"));
    EXPECT_TRUE(remote.manager.Saw("client connect"));

    // Spawn with initial state.
    Entity& entity = *host.manager.Instantiate("Thing");
    TestThing& thing = *entity.GetComponent<TestThing>();
    // Tags and position are set before Spawn so that they travel with it. Once the copy exists,
    // both can be checked without another wait.
    thing.tags.Set({"red", "six"});
    entity.SetPosition({1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(host.manager.Server()->Spawn(entity));
    ASSERT_TRUE(TickBothUntil([&] { return RemoteCopy<TestThing>(thing) != nullptr; }));
    TestThing& copy = *RemoteCopy<TestThing>(thing);
    EXPECT_EQ(copy.tags.Get(), (std::vector<std::string>{"red", "six"}));
    EXPECT_EQ(copy.GetEntity().Position(), Vec3(1.0f, 2.0f, 3.0f));

    // Field update.
    thing.weight.Set(9.5f);
    // 9.5 has an exact float form, so plain equality holds after the trip.
    ASSERT_TRUE(TickBothUntil([&] { return copy.weight.Get() == 9.5f; }));

    // Command from the owning client, its result back as a field.
    remote.LocalPlayer()->CallCmdSetScore(-17);
    // Waits on the client's field, which changes only after the whole round trip: the command
    // reaches the host, runs there, and the new score comes back. The host's value can then be
    // checked at once.
    ASSERT_TRUE(TickBothUntil([&] { return remote.LocalPlayer()->score.Get() == -17; }));
    EXPECT_EQ(HostCopyOfRemotePlayer().score.Get(), -17);

    // Client call to every client, in order.
    TestPlayer& hostPlayer = *host.LocalPlayer();
    hostPlayer.CallRpcShout("first", false);
    hostPlayer.CallRpcShout("second", true);
    TestPlayer& hostPlayerCopy = *RemoteCopy<TestPlayer>(hostPlayer);
    ASSERT_TRUE(TickBothUntil([&] { return hostPlayerCopy.shouts.size() == 2; }));
    // Comparing whole lists checks order and arguments together; the wait above looked only at the
    // number of calls.
    EXPECT_EQ(hostPlayerCopy.shouts,
              (std::vector<std::pair<std::string, bool>>{{"first", false}, {"second", true}}));

    // Despawn.
    host.scene.Destroy(entity);
    // The client knew three objects, the two players and the thing, so two left means the thing
    // has gone.
    ASSERT_TRUE(TickBothUntil([&] { return remote.manager.Client()->Objects().size() == 2; }));
}

TEST_F(EnetSessionTest, BodyPosesReachTheClientAndEndOnTheRestingPose) {
    StartBoth();
    Entity& die = *host.manager.Instantiate("Die");
    ASSERT_TRUE(host.manager.Server()->Spawn(die));
    ASSERT_TRUE(TickBothUntil([&] {
        return remote.manager.Client()->FindByNetId(die.GetComponent<NetworkIdentity>()->NetId()) != nullptr;
    }));
    Entity& copy = *remote.manager.Client()->FindByNetId(die.GetComponent<NetworkIdentity>()->NetId());
    // A quarter turn about the right axis, kept apart as the exact rotation that the copy has to
    // end on.
    const Quat landed = glm::angleAxis(glm::radians(90.0f), VEC_RIGHT);
    for (int frame = 1; frame <= 30; ++frame) {
        // Runs from 1/30 to exactly 1, so the last frame puts the die at (1, 0.5, -1) with the
        // landed rotation.
        const float f = static_cast<float>(frame) / 30.0f;
        die.SetPositionAndRotation({f, 0.5f, -f}, glm::slerp(IdentityQuat(), landed, f));
        host.scene.Tick();
        // One tick per frame with no sleep, so poses may still be under way when the loop ends;
        // the wait that follows lets the last one arrive.
        remote.scene.Tick();
    }
    ASSERT_TRUE(TickBothUntil([&] { return glm::distance(copy.Position(), die.Position()) < 0.001f; }));
    // The angle between two rotations is twice the arc cosine of their dot product. The absolute
    // value is there because q and -q are the same rotation, and the cap at 1 because rounding
    // just above it would give NaN.
    EXPECT_LT(glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(copy.Rotation(), landed))))),
              0.25f);
}

TEST_F(EnetSessionTest, ClientThatLeavesIsSeenByTheHost) {
    StartBoth();
    remote.manager.StopClient();
    ASSERT_TRUE(TickBothUntil([&] { return host.manager.Saw("server disconnect 1"); }));
    // Only the host's own client is left.
    EXPECT_EQ(host.manager.Server()->Connections().size(), 1u);
    // The leaver's player is gone with it.
    ASSERT_TRUE(TickBothUntil([&] { return host.scene.FindAllWithTag("NetworkPlayer").size() == 1; }));
}

TEST_F(EnetSessionTest, HostThatStopsIsSeenByTheClient) {
    StartBoth();
    host.manager.StopHost();
    ASSERT_TRUE(TickBothUntil([&] { return remote.manager.Saw("client disconnect"); }));
    // The event is recorded before the base handles the loss, but the wait looks only between
    // ticks, so by now the manager has also let go of its client.
    EXPECT_EQ(remote.manager.Client(), nullptr);
    ASSERT_TRUE(TickBothUntil([&] { return remote.scene.FindAllWithTag("NetworkPlayer").empty(); }));
}

// Short time-outs so that a silent peer is declared lost within the test's patience.
EnetSettings QuickTimeouts() {
    // With a ping each 100 ms, about three fit into the 300 ms minimum, so a live link is not
    // taken for a dead one, while a silent one is given up soon.
    EnetSettings settings;
    settings.timeoutLimit = 2;
    settings.timeoutMinimumMs = 300;
    settings.timeoutMaximumMs = 800;
    settings.pingIntervalMs = 100;
    return settings;
}

TEST(EnetTimeoutTest, SilentPeersAreReportedAsDisconnectedOnBothEnds) {
    // Built by hand and not by the fixture, because the settings must be in place when the peer is
    // constructed.
    EnetPeer host(QuickTimeouts());
    EnetPeer remote(QuickTimeouts());
    ASSERT_NE(host.manager.StartHost(), nullptr);
    remote.manager.networkPort = host.lastTransport->BoundPort();
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    ASSERT_TRUE(TickUntil({&host, &remote}, [&] { return remote.LocalPlayer() != nullptr; }));

    // The client freezes: only the host keeps running, and gives up on it.
    ASSERT_TRUE(TickUntil({&host}, [&] { return host.manager.Saw("server disconnect 1"); }));
    // The client wakes to a host that has forgotten it, and gives up in turn.
    ASSERT_TRUE(TickUntil({&remote}, [&] { return remote.manager.Saw("client disconnect"); }));
    EXPECT_EQ(remote.manager.Client(), nullptr);
}

TEST(EnetTimeoutTest, ConnectingToNobodyEndsInAClientDisconnect) {
    EnetPeer host(QuickTimeouts());
    EnetPeer remote(QuickTimeouts());
    // A port that was free a moment ago and now has nobody on it.
    ASSERT_NE(host.manager.StartHost(), nullptr);
    // Read before StopHost, as lastTransport does not keep the transport alive.
    const std::uint16_t port = host.lastTransport->BoundPort();
    host.manager.StopHost();
    remote.manager.networkPort = port;
    // Starting succeeds even with nobody there: it only begins the attempt, and the failure comes
    // later as a disconnect.
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    ASSERT_TRUE(TickUntil({&remote}, [&] { return remote.manager.Saw("client disconnect"); }));
    EXPECT_FALSE(remote.manager.Saw("client connect"));
    EXPECT_EQ(remote.manager.Client(), nullptr);
}

TEST_F(EnetSessionTest, HostOnATakenPortRefusesToStartAndSaysSo) {
    const std::uint16_t port = StartHost();
    ASSERT_NE(port, 0);
    // The first host still holds this port, so the second bind has to fail.
    remote.manager.networkPort = port;
    LogCapture log;
    EXPECT_EQ(remote.manager.StartHost(), nullptr);
    EXPECT_FALSE(remote.manager.IsNetworkActive());
    // Two lines are expected, one for the socket that could not listen and one for the server that
    // therefore did not start.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot listen on UDP port " + std::to_string(port)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not start a server on port " + std::to_string(port)));
}

TEST_F(EnetSessionTest, UnresolvableAddressRefusesToStartAClient) {
    // The "invalid" top-level domain is reserved and never resolves. Unlike a port with nobody on
    // it, this fails inside StartClient.
    remote.manager.networkAddress = "no-such-host.invalid";
    remote.manager.networkPort = 7777;
    LogCapture log;
    EXPECT_EQ(remote.manager.StartClient(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot connect to \"no-such-host.invalid\""));
}

// Sends raw datagrams from a plain UDP socket on loopback.
void SendGarbage(std::uint16_t port, int count) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Port and address go into the structure in network byte order, hence htons and htonl.
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        // Sizes run from 0 to 1399 bytes; UDP allows the empty datagram too.
        std::vector<std::uint8_t> bytes(random() % 1400);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Some start like an ENet header with a connect command, to get past the first checks.
        if (i % 3 == 0 && bytes.size() > 8) {
            // Done for datagrams 0, 3, 6 and so on, and only above 8 bytes, which keeps the
            // indexes written here in range.
            bytes[0] = 0xFF;
            bytes[1] = 0xFF;
            bytes[4] = 0x82;
        }
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
    }
    ::close(fd);
}

TEST_F(EnetSessionTest, GarbageDatagramsAtTheHostPortDoNoHarm) {
    StartBoth();
    SendGarbage(host.lastTransport->BoundPort(), 300);
    // Gives the host thirty frames to read the garbage before it is asked to do real work.
    for (int i = 0; i < 30; ++i) {
        host.scene.Tick();
        remote.scene.Tick();
    }
    // The session still works both ways.
    remote.LocalPlayer()->CallCmdSetScore(5);
    ASSERT_TRUE(TickBothUntil([&] { return remote.LocalPlayer()->score.Get() == 5; }));
    // None of the garbage became a connection: still the host's own client and the remote.
    EXPECT_EQ(host.manager.Server()->Connections().size(), 2u);
}

TEST_F(EnetSessionTest, ConnectedPeerSendingGarbageMessagesIsLoggedAndIgnored) {
    StartBoth();
    // A lying peer: a real ENet connection whose packets are nonsense to the framework.
    EnetTransport liar(QuickTimeouts());
    // Gives the id to send to, not a finished connection; that is reported later by a Connected
    // event.
    const auto peer = liar.Connect("127.0.0.1", host.lastTransport->BoundPort());
    ASSERT_TRUE(peer.has_value());
    bool connected = false;
    ASSERT_TRUE(TickUntil({&host}, [&] {
        TransportEvent event;
        // The liar has no scene to drive it, so it is polled inside the condition, until its queue
        // is empty each time.
        while (liar.Poll(event)) {
            connected = connected || event.kind == TransportEvent::Kind::Connected;
        }
        return connected && host.manager.Server()->Connections().size() == 3;
    }));
    LogCapture log;
    std::mt19937 random(11);
    for (int i = 0; i < 200; ++i) {
        // From 1 to 64 bytes, so no message is empty.
        std::vector<std::uint8_t> bytes(1 + random() % 64);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Alternates the channels so that garbage reaches the host by both ways of delivery.
        liar.Send(*peer, bytes, i % 2 == 0 ? Channel::Reliable : Channel::Unreliable);
    }
    liar.Flush();
    // One logged error shows that garbage has arrived; the rounds after it let the host work
    // through more before the session is tested again.
    ASSERT_TRUE(TickUntil({&host, &remote}, [&] { return log.Count(LogLevel::Error) > 0; }));
    for (int i = 0; i < 20; ++i) {
        host.scene.Tick();
        TransportEvent event;
        while (liar.Poll(event)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    remote.LocalPlayer()->CallCmdSetScore(8);
    ASSERT_TRUE(TickBothUntil([&] { return remote.LocalPlayer()->score.Get() == 8; }));
}

// A junk ENet CONNECT from a new address every 250 ms, none of which ever finishes the handshake.
class JunkConnectFlood {
public:
    explicit JunkConnectFlood(std::uint16_t port) : port_(port) {}
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        // The next time starts at the clock's epoch, so the first call sends at once. Later calls
        // do nothing until 250 ms have passed, so Tick can be called in each round of a loop.
        if (now < next_) {
            return;
        }
        next_ = now + std::chrono::milliseconds(250);
        // Each transport brings its own socket, which is what makes the address new to the host.
        auto junk = std::make_unique<EnetTransport>();
        if (junk->Connect("127.0.0.1", port_)) {
            junk->Flush();  // the CONNECT goes out; nothing here ever answers the host again
            // Kept for as long as the flood lives, so that the sockets stay open, and left
            // unpolled, so that no handshake goes on.
            junk_.push_back(std::move(junk));
        }
    }
    size_t Sent() const { return junk_.size(); }

private:
    std::uint16_t port_;
    std::chrono::steady_clock::time_point next_{};
    std::vector<std::unique_ptr<EnetTransport>> junk_;
};

TEST_F(EnetSessionTest, ARealClientJoinsWhileJunkConnectsFloodTheHost) {
    host.manager.matchSize = 2;
    const std::uint16_t port = StartHost();
    ASSERT_NE(port, 0);
    JunkConnectFlood flood(port);
    // Long enough for the junk to take every slot a session of two has, and to see some of it dropped.
    const auto floodStart = std::chrono::steady_clock::now();
    // At one junk connect per 250 ms, about ten go out in these 2.5 s.
    while (std::chrono::steady_clock::now() - floodStart < std::chrono::milliseconds(2500)) {
        flood.Tick();
        host.scene.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    remote.manager.networkPort = port;
    const auto joinStart = std::chrono::steady_clock::now();
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    const bool joined = TickUntil({&host, &remote}, [&] {
        // The flood goes on from inside the condition, so the real client has to join while junk
        // still arrives.
        flood.Tick();
        return remote.LocalPlayer() != nullptr && host.manager.Server()->Connections().size() == 2;
    });
    // The time is only printed. What the test demands is joining within the wait limit.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - joinStart).count();
    ASSERT_TRUE(joined) << "after " << flood.Sent() << " junk connects";
    std::printf("joined in %.3f s under %zu junk connects\n", seconds, flood.Sent());
}

// A peer that finishes ENet's handshake but never says hello holds the session's place only briefly.
TEST_F(EnetSessionTest, APeerThatNeverSaysHelloIsDroppedAndARealClientTakesItsPlace) {
    host.manager.matchSize = 2;
    const std::uint16_t port = StartHost();
    ASSERT_NE(port, 0);
    EnetTransport silent;
    ASSERT_TRUE(silent.Connect("127.0.0.1", port).has_value());
    LogCapture log;
    bool connected = false;
    ASSERT_TRUE(TickUntil({&host}, [&] {
        TransportEvent event;
        while (silent.Poll(event)) {
            connected = connected || event.kind == TransportEvent::Kind::Connected;
        }
        // A connection counts here before it has said hello: the host's own client and the silent
        // peer make two.
        return connected && host.manager.Server()->Connections().size() == 2;
    }));
    // The host's clock runs a frame per tick; the silent peer keeps its link up and says nothing.
    ASSERT_TRUE(TickUntil({&host}, [&] {
        TransportEvent event;
        while (silent.Poll(event)) {
        }
        return host.manager.Server()->Connections().size() == 1;
    }));
    // The 2 s are scene time, 120 ticks of 1/60 s, so the wait in real time depends on how fast
    // the loop runs.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "did not say hello within 2 s"));
    remote.manager.networkPort = port;
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    ASSERT_TRUE(TickBothUntil(
        [&] { return remote.LocalPlayer() != nullptr && host.manager.Server()->Connections().size() == 2; }));
}

// A raw ENet peer that the test drives by hand: it connects, may say hello or send anything, and leaves.
struct Stranger {
    bool Connect(std::uint16_t port) {
        const auto peer = link.Connect("127.0.0.1", port);
        // The comma expression stores the id only when there is one and then yields true. True
        // means that the attempt has begun, not that the host has answered.
        return peer.has_value() && (hostPeer = *peer, true);
    }
    // Reads what arrived; true once the host has closed the link.
    bool Dropped() {
        // This is the only place that polls the link, so callers run it each round even when they
        // ignore the result. Both flags stay set once raised, and data from the host is thrown
        // away.
        TransportEvent event;
        while (link.Poll(event)) {
            connected = connected || event.kind == TransportEvent::Kind::Connected;
            closed = closed || event.kind == TransportEvent::Kind::Disconnected;
        }
        return closed;
    }
    void Send(const std::vector<std::uint8_t>& message) {
        NetWriter framed;
        // The length goes before the message, in the framing that the host expects of a packet.
        // Without it even a valid hello would be misread.
        framed.WritePacked(static_cast<std::uint32_t>(message.size()));
        framed.WriteBytes(message);
        link.Send(hostPeer, framed.Bytes(), Channel::Reliable);
        // Sends at once, without waiting for the next poll.
        link.Flush();
    }

    EnetTransport link;
    // Means something only after Connect has returned true.
    PeerId hostPeer = 0;
    bool connected = false;
    bool closed = false;
};

// The hello is a bare Ready message, its type with nothing after it.
std::vector<std::uint8_t> Hello() {
    NetWriter writer;
    Write(writer, MessageType::Ready);
    return writer.Bytes();
}

// A session of two seats: a stranger that connected first neither keeps the real client out nor, when
// it leaves, touches the session; a third that says hello once both seats are taken is refused at once.
TEST_F(EnetSessionTest, OnlyTheSeatsTakePartAndAStrangerComesAndGoesUnheard) {
    host.manager.matchSize = 2;
    const std::uint16_t port = StartHost();
    ASSERT_NE(port, 0);
    Stranger stranger;
    ASSERT_TRUE(stranger.Connect(port));
    ASSERT_TRUE(TickUntil({&host}, [&] {
        // Called for its polling alone: this is what carries the stranger's handshake forward.
        stranger.Dropped();
        return stranger.connected && host.manager.Server()->Connections().size() == 2;
    }));

    LogCapture log;
    remote.manager.networkPort = port;
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    ASSERT_TRUE(TickBothUntil([&] {
        stranger.Dropped();
        // Seats and connections are counted apart: the stranger is a connection, but without a
        // hello it has no seat.
        return remote.LocalPlayer() != nullptr && host.manager.Server()->SeatedConnections().size() == 2;
    }));
    EXPECT_FALSE(stranger.Dropped()) << "the real client got in while the stranger still knocked";
    // The stranger came first and used up id 1, so the real client is 2. Only a connection that
    // took a seat is reported to the manager.
    EXPECT_TRUE(host.manager.Saw("server connect 2"));
    EXPECT_FALSE(host.manager.Saw("server connect 1"));

    stranger.link.Disconnect(stranger.hostPeer);
    stranger.link.Flush();
    // Down from three, the stranger having gone, to the two that hold seats.
    ASSERT_TRUE(TickBothUntil([&] { return host.manager.Server()->Connections().size() == 2; }));
    EXPECT_FALSE(host.manager.Saw("server disconnect 1"));
    EXPECT_FALSE(remote.manager.Saw("client disconnect"));

    // This one sends nothing: with both seats taken, connecting is enough to be refused.
    Stranger third;
    ASSERT_TRUE(third.Connect(port));
    ASSERT_TRUE(TickBothUntil([&] { return third.Dropped(); }));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Refused a connection: the session's 2 seats are taken"));
    EXPECT_EQ(host.manager.Server()->SeatedConnections().size(), 2u);
    EXPECT_NE(remote.LocalPlayer(), nullptr);
}

// Seats are taken by the hello: with both taken by a hello that raced ahead, a late hello is refused.
TEST_F(EnetSessionTest, AHelloOnceTheSeatsAreTakenIsRefusedAndTheSessionGoesOn) {
    host.manager.matchSize = 2;
    const std::uint16_t port = StartHost();
    ASSERT_NE(port, 0);
    Stranger late;
    // Connects while a seat is still free, so the host lets it in as connection 1, without a seat.
    ASSERT_TRUE(late.Connect(port));
    ASSERT_TRUE(TickUntil({&host}, [&] {
        late.Dropped();
        return late.connected && host.manager.Server()->Connections().size() == 2;
    }));
    remote.manager.networkPort = port;
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    ASSERT_TRUE(TickBothUntil([&] { return remote.LocalPlayer() != nullptr; }));
    LogCapture log;
    late.Send(Hello());
    ASSERT_TRUE(TickBothUntil([&] { return late.Dropped(); }));
    // The text names the connection, as the host had already let it in; one refused at the door is
    // logged without an id.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Refused connection 1: the session's 2 seats are taken"));
    EXPECT_FALSE(host.manager.Saw("server connect 1"));
    EXPECT_FALSE(host.manager.Saw("server disconnect 1"));
    EXPECT_EQ(host.manager.Server()->SeatedConnections().size(), 2u);
}

int LinesContaining(const LogCapture& log, const std::string& text) {
    // Counts log records of whatever level whose message contains the text.
    return static_cast<int>(
        std::count_if(log.Records().begin(), log.Records().end(),
                      [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; }));
}

// A peer that keeps sending garbage costs the log two lines and is dropped; whether it held a seat
// decides whether its loss is the session's business.
TEST_F(EnetSessionTest, APeerThatKeepsSendingGarbageIsDroppedAfterOneLineAndOneCount) {
    struct Case {
        const char* name;
        bool saysHello;
    };
    for (const Case& c : {Case{"knocking", false}, Case{"seated", true}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own session and rogue, so the rogue is connection 1 both times.
        EnetPeer session;
        session.manager.matchSize = 2;
        ASSERT_NE(session.manager.StartHost(), nullptr);
        Stranger rogue;
        ASSERT_TRUE(rogue.Connect(session.lastTransport->BoundPort()));
        ASSERT_TRUE(TickUntil({&session}, [&] {
            rogue.Dropped();
            return rogue.connected && session.manager.Server()->Connections().size() == 2;
        }));
        if (c.saysHello) {
            rogue.Send(Hello());
            // Garbage must wait until the seat is taken, or both cases would test the same thing.
            ASSERT_TRUE(TickUntil({&session}, [&] { return session.manager.Saw("server connect 1"); }));
        }
        LogCapture log;
        NetWriter garbage;
        garbage.WritePacked(9999u);
        const int limit = session.manager.peerLimits.errorsBeforeDrop;
        // Sends one more than the limit: with a limit of 10, eleven messages go out, and the
        // eleventh is the one that costs the peer its connection.
        for (int i = 0; i <= limit; ++i) {
            rogue.Send(garbage.Bytes());
        }
        ASSERT_TRUE(TickUntil({&session}, [&] { return rogue.Dropped(); }));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Dropped connection 1: it sent " +
                                                        std::to_string(limit + 1) +
                                                        " messages the host refused in 5 s"));
        // The first error gets its own line and the rest share one count: with a limit of 10, one
        // line and then "10 more errors".
        EXPECT_EQ(LinesContaining(log, "Dropped a message of unexpected type 9999"), 2);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, std::to_string(limit) + " more errors from connection 1 in 5 s"));
        EXPECT_EQ(session.manager.Saw("server disconnect 1"), c.saysHello);
    }
}

// Errors spread over the windows are logged once per window with their count and never add up to a drop.
TEST_F(EnetSessionTest, ASeatedPeersOccasionalErrorsAreCountedPerWindowAndCostItNothing) {
    StartBoth();
    LogCapture log;
    NetWriter garbage;
    garbage.WritePacked(9999u);
    // Just over half the limit: with a limit of 10 this is 6, so one window stays below it while
    // two together make 12. Errors carried from window to window would therefore cause a drop.
    const int half = host.manager.peerLimits.errorsBeforeDrop / 2 + 1;
    for (int window = 1; window <= 3; ++window) {
        SCOPED_TRACE(window);
        for (int i = 0; i < half; ++i) {
            remote.manager.Client()->Connection()->Send(garbage.Bytes());
        }
        remote.manager.Client()->Flush();
        ASSERT_TRUE(TickBothUntil([&] {
            // The count line appears when a window closes, so waiting for it puts the next batch
            // into a new window. With 6 errors, one has its own line and the count says 5.
            return LinesContaining(log, std::to_string(half - 1) + " more errors from connection 1 in 5 s") ==
                   window;
        }));
        EXPECT_EQ(LinesContaining(log, "Dropped a message of unexpected type 9999"), 2 * window);
    }
    EXPECT_FALSE(host.manager.Saw("server disconnect 1"));
    EXPECT_NE(remote.LocalPlayer(), nullptr);
}

// Datagrams larger than ENet reads: each is dropped alone, the frame's real traffic still arrives, and
// the log gets one line for the lot.
TEST_F(EnetSessionTest, OversizedDatagramsCostOnlyThemselvesAndOneWarning) {
    StartBoth();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(host.lastTransport->BoundPort());
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Above ENet's largest MTU of 4096 bytes, yet small enough for UDP on loopback to carry.
    const std::vector<std::uint8_t> oversized(6000, 0xAB);
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        ::sendto(fd, oversized.data(), oversized.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
    }
    ::close(fd);
    // Sent after the oversized datagrams, so the host has to get past them to reach it.
    remote.LocalPlayer()->CallCmdSetScore(9);
    remote.scene.Tick();
    // One remote tick has put the command on the wire; the pause lets it reach the host's socket
    // before the few host ticks that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Only three frames: a host that spent a whole frame on each bad datagram would not get to the
    // command in time.
    for (int frame = 0; frame < 3; ++frame) {
        host.scene.Tick();
    }
    EXPECT_EQ(HostCopyOfRemotePlayer().score.Get(), 9);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // One warning for all twenty datagrams, and no error beside it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "datagrams that ENet cannot read"));
    EXPECT_EQ(host.manager.Server()->Connections().size(), 2u);
}

}  // namespace
}  // namespace sixdice
