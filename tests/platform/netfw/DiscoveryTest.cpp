/*
 * Tests LAN announcements over real UDP sockets on loopback: one discovery component sends a key,
 * a version and a string, and others listening on the same port hear it. Scenes advance on a
 * manual clock by a fixed step while datagrams travel in real time, so the network tests tick,
 * sleep briefly and look again. Settings come first, then Initialize, then StartAsServer or
 * StartAsClient. The last test hands the address it heard to a NetworkManager, which connects to
 * the announcing host over ENet.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/NetWriter.h"
#include "platform/netfw/NetworkDiscovery.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/UdpBroadcastSocket.h"
#include "support/FreeUdpPort.h"

namespace sixdice {
namespace {

// Only a broken build reaches it: a loaded machine may take seconds over what takes milliseconds.
constexpr auto WAIT_LIMIT = std::chrono::seconds(30);

using sixdice::testing::FreeUdpPort;

// Keeps what was heard in order of arrival. The message is stored before the hook runs, so a
// handler that stops the component still leaves its message counted.
class RecordingDiscovery : public NetworkDiscovery {
public:
    std::vector<std::pair<std::string, std::string>> heard;
    // Optional: it is tested before the call, since calling an empty std::function throws.
    std::function<void()> onHeard;

    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override {
        heard.emplace_back(fromAddress, data);
        if (onHeard) {
            onHeard();
        }
    }
};

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = FreeUdpPort();
        // Pointers, because an initializer list cannot hold references and a copy would leave the
        // fixture's own components unset.
        for (RecordingDiscovery* discovery : {&host, &joiner}) {
            discovery->socketFactory = UdpBroadcastSocket::Factory();
            discovery->broadcastPort = port;
            // In milliseconds of scene time, so at 1/60 s a frame an announcement is due about
            // every third tick.
            discovery->broadcastInterval = 50;
            // Loopback only: the subnet broadcast of lo, never the real network.
            discovery->broadcastAddresses = {"127.255.255.255"};
        }
    }

    // Ticks with real pauses, since datagrams travel in real time; bounded either way.
    bool TickUntil(const std::function<bool()>& done) {
        // Measured on the real clock, as the scene's clock moves only when it is ticked. The
        // condition is looked at before the deadline, so a state reached in the last tick still
        // counts.
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            scene.Tick();
            // A tick adds 16.7 ms of scene time but waits only about 2 ms, so scene time may run
            // some eight times faster than the datagrams.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Runs a fixed number of frames whatever happens, for tests which must show that nothing more
    // arrives.
    void TickFor(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The order of these members matters: the scene is built on the clock, and the two references
    // are bound to components the scene creates and owns.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    RecordingDiscovery& host = scene.CreateEntity("Host").AddComponent<RecordingDiscovery>();
    RecordingDiscovery& joiner = scene.CreateEntity("Joiner").AddComponent<RecordingDiscovery>();
    std::uint16_t port = 0;
};

TEST_F(DiscoveryTest, JoinerHearsTheHostsAnnouncementsWithTheirSenderAddress) {
    // A broadcast and a plain unicast address. The second pass starts the same two components
    // again after a stop, with the new address set before Initialize.
    for (const std::string address : {"127.255.255.255", "127.0.0.1"}) {
        SCOPED_TRACE(address);
        host.broadcastAddresses = {address};
        host.broadcastData = "table 7";
        ASSERT_TRUE(host.Initialize());
        ASSERT_TRUE(joiner.Initialize());
        ASSERT_TRUE(joiner.StartAsClient());
        ASSERT_TRUE(host.StartAsServer());
        EXPECT_TRUE(host.Running() && host.IsServer() && !host.IsClient());
        EXPECT_TRUE(joiner.Running() && joiner.IsClient() && !joiner.IsServer());

        ASSERT_TRUE(TickUntil([&] { return joiner.heard.size() >= 2; }));  // repeats, every interval
        // The address is the one the datagram came from, not the broadcast address it was sent to.
        EXPECT_EQ(joiner.heard[0], (std::pair<std::string, std::string>{"127.0.0.1", "table 7"}));
        EXPECT_EQ(joiner.heard[1], joiner.heard[0]);
        EXPECT_TRUE(host.heard.empty());

        host.StopBroadcast();
        joiner.StopBroadcast();
        EXPECT_FALSE(host.Running());
        // Without this the next pass would find two messages at once and prove nothing about the
        // second address.
        joiner.heard.clear();
    }
}

TEST_F(DiscoveryTest, AnnouncementsGoOutOnceAnInterval) {
    // Replaces the fixture's 50 ms, and must come before Initialize and the start.
    host.broadcastInterval = 500;
    ASSERT_TRUE(host.Initialize() && joiner.Initialize());
    // The listener starts first: a datagram sent to a port nobody has open is lost, and here the
    // exact count matters.
    ASSERT_TRUE(joiner.StartAsClient());
    ASSERT_TRUE(host.StartAsServer());
    // Fifty frames of the manual clock are 0.83 s: announcements in the first frame and half a second on.
    TickFor(50);
    // The second announcement falls near frame 31 and a third would fall near frame 61, so fifty
    // frames leave room on both sides.
    EXPECT_EQ(joiner.heard.size(), 2u);
}

TEST_F(DiscoveryTest, ForeignAndBrokenDatagramsAreIgnoredWithAWarning) {
    ASSERT_TRUE(joiner.Initialize());
    ASSERT_TRUE(joiner.StartAsClient());
    // A bare socket can send bytes a discovery component would not produce. Port 0 lets the system
    // pick its own port, leaving the broadcast port to the listener.
    UdpBroadcastSocket sender;
    ASSERT_TRUE(sender.Open(0));
    // Writes the announcement layout by hand so that one field at a time can be wrong. Key 2222
    // and version 1 are what the listener expects without being told. The deduced return type is a
    // value, so the bytes outlive the local writer.
    const auto announcement = [](int key, int version) {
        NetWriter writer;
        writer.WriteInt32(key);
        writer.WriteInt32(version);
        writer.WriteString("HELLO");
        return writer.Bytes();
    };
    // Complete and valid up to its last byte, so only the leftover byte can be the reason to
    // refuse it.
    std::vector<std::uint8_t> trailing = announcement(2222, 1);
    trailing.push_back(0);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"other key", announcement(1111, 1), "key 1111 does not match 2222"},
        {"other version", announcement(2222, 2), "version 2 does not match 1"},
        {"garbage", {0xDE, 0xAD}, "it is not an announcement"},
        {"trailing bytes", trailing, "it is not an announcement"},
        {"oversized", std::vector<std::uint8_t>(4000, 0x41), "it is too long"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, or the wait below would be met by the previous case's
        // warning.
        LogCapture log;
        ASSERT_TRUE(sender.SendTo("127.0.0.1", port, c.bytes));
        ASSERT_TRUE(TickUntil([&] { return log.Count(LogLevel::Warning) > 0; })) << c.name;
        EXPECT_TRUE(
            log.Contains(LogLevel::Warning, "Ignored a discovery broadcast from 127.0.0.1: " + c.warning))
            << c.name;
        EXPECT_TRUE(joiner.heard.empty()) << c.name;
    }
    // The listener still hears the real thing afterwards.
    ASSERT_TRUE(sender.SendTo("127.0.0.1", port, announcement(2222, 1)));
    // Exactly one message: the five refused datagrams left nothing behind in the list.
    ASSERT_TRUE(TickUntil([&] { return joiner.heard.size() == 1; }));
}

TEST_F(DiscoveryTest, BadSettingsAndMissingInitialisationRefuseToStart) {
    struct Case {
        std::string name;
        // Spoils one setting and leaves the others at their defaults, so the expected error can
        // have only one cause. Port 70000, for instance, is above 65535, the highest a 16-bit port
        // can be.
        std::function<void(NetworkDiscovery&)> spoil;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"port", [](NetworkDiscovery& d) { d.broadcastPort = 70000; },
         "broadcast port 70000 is out of range"},
        {"interval", [](NetworkDiscovery& d) { d.broadcastInterval = 0; }, "must be positive"},
        {"data", [](NetworkDiscovery& d) { d.broadcastData = std::string(1025, 'x'); }, "exceeds the limit"},
    };
    for (const Case& c : cases) {
        // Each case gets its own component, so a bad value does not carry over into the next case.
        RecordingDiscovery& discovery = scene.CreateEntity(c.name).AddComponent<RecordingDiscovery>();
        c.spoil(discovery);
        LogCapture log;
        EXPECT_FALSE(discovery.Initialize()) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.name;
        // A failed Initialize does not count as one: the start is refused for the missing
        // initialisation, not for the bad value again.
        EXPECT_FALSE(discovery.StartAsServer()) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "call Initialize first")) << c.name;
        EXPECT_FALSE(discovery.Running()) << c.name;
    }
}

TEST_F(DiscoveryTest, StoppingEndsAnnouncingAndIsHarmlessWhenNotRunning) {
    // The host has not even been initialised at this point.
    host.StopBroadcast();
    EXPECT_FALSE(host.Running());
    ASSERT_TRUE(host.Initialize() && joiner.Initialize());
    ASSERT_TRUE(joiner.StartAsClient());
    ASSERT_TRUE(host.StartAsServer());
    ASSERT_TRUE(TickUntil([&] { return joiner.heard.size() == 1; }));
    EXPECT_FALSE(host.StartAsServer());  // already running
    host.StopBroadcast();
    // Thirty frames are half a second of scene time, room for about ten announcements at 50 ms had
    // the host gone on.
    TickFor(30);
    EXPECT_EQ(joiner.heard.size(), 1u);
    // Starts again after stopping, with no need to initialise again.
    ASSERT_TRUE(host.StartAsServer());
    ASSERT_TRUE(TickUntil([&] { return joiner.heard.size() == 2; }));
}

TEST_F(DiscoveryTest, AHandlerMayStopListeningFromInsideTheCallback) {
    // Stops the component while it is still delivering a message, so the code that made the call
    // must cope with having been stopped when it returns.
    joiner.onHeard = [&] { joiner.StopBroadcast(); };
    ASSERT_TRUE(host.Initialize() && joiner.Initialize());
    ASSERT_TRUE(joiner.StartAsClient());
    ASSERT_TRUE(host.StartAsServer());
    ASSERT_TRUE(TickUntil([&] { return !joiner.heard.empty(); }));
    // The host keeps announcing during these frames, so a count of one shows that the joiner is
    // really deaf.
    TickFor(30);
    EXPECT_EQ(joiner.heard.size(), 1u);
    EXPECT_FALSE(joiner.Running());
}

TEST_F(DiscoveryTest, TwoListenersOnOneMachineBothHear) {
    RecordingDiscovery& second = scene.CreateEntity("Second").AddComponent<RecordingDiscovery>();
    second.socketFactory = UdpBroadcastSocket::Factory();
    // Both listeners bind the same UDP port. A broadcast datagram is handed to each socket sharing
    // a port, while a unicast one would reach just one of them, so this relies on the fixture's
    // broadcast address.
    second.broadcastPort = port;
    ASSERT_TRUE(host.Initialize() && joiner.Initialize() && second.Initialize());
    ASSERT_TRUE(joiner.StartAsClient());
    ASSERT_TRUE(second.StartAsClient());
    ASSERT_TRUE(host.StartAsServer());
    ASSERT_TRUE(TickUntil([&] { return !joiner.heard.empty() && !second.heard.empty(); }));
}

// With no socketFactory set, the component still initialises, starts and reports that it is
// running. It needs no pauses between ticks, as nothing travels in real time.
TEST(NullDiscovery, WithoutASocketFactoryNothingIsSentOrHeard) {
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    RecordingDiscovery& discovery = scene.CreateEntity("Discovery").AddComponent<RecordingDiscovery>();
    ASSERT_TRUE(discovery.Initialize());
    ASSERT_TRUE(discovery.StartAsClient());
    for (int i = 0; i < 30; ++i) {
        scene.Tick();
    }
    EXPECT_TRUE(discovery.Running());
    EXPECT_TRUE(discovery.heard.empty());
}

// The LAN path end to end: a host announces, a joiner connects over ENet to the address it heard and
// ignores the announcements that keep coming while its client session starts.
class JoiningDiscovery : public NetworkDiscovery {
public:
    // Must be set before listening starts, as the callback uses it without a null check.
    NetworkManager* manager = nullptr;
    int clientStarts = 0;

    void OnReceivedBroadcast(const std::string& fromAddress, const std::string&) override {
        if (manager->IsClientActive()) {
            return;
        }
        manager->networkAddress = fromAddress;
        // A refused start returns null and is not counted.
        clientStarts += manager->StartClient() != nullptr ? 1 : 0;
    }
};

TEST(LanDiscovery, JoinerConnectsToTheAnnouncingHostOnce) {
    EnetSettings settings;
    settings.bindAddress = "127.0.0.1";
    // Filled in by the factory when the host starts. The manager owns the transport, and this
    // pointer serves only to read the bound port.
    EnetTransport* hostTransport = nullptr;

    ManualClock hostClock{1.0 / 60.0};
    Scene hostScene{hostClock};
    Entity& hostNetworking = hostScene.CreateEntity("Network");
    NetworkManager& hostManager = hostNetworking.AddComponent<NetworkManager>();
    hostManager.autoCreatePlayer = false;
    // Port 0 lets the system choose. The announcement supplies only an address here, so the test
    // passes the chosen port to the joiner itself.
    hostManager.networkPort = 0;
    hostManager.transportFactory = [&] {
        auto transport = std::make_unique<EnetTransport>(settings);
        hostTransport = transport.get();
        return transport;
    };
    NetworkDiscovery& announcer = hostNetworking.AddComponent<NetworkDiscovery>();

    ManualClock joinClock{1.0 / 60.0};
    Scene joinScene{joinClock};
    Entity& joinNetworking = joinScene.CreateEntity("Network");
    NetworkManager& joinManager = joinNetworking.AddComponent<NetworkManager>();
    joinManager.autoCreatePlayer = false;
    joinManager.transportFactory = EnetTransport::Factory(settings);
    JoiningDiscovery& listener = joinNetworking.AddComponent<JoiningDiscovery>();
    listener.manager = &joinManager;

    const std::uint16_t discoveryPort = FreeUdpPort();
    // The casts give both pointers one type, without which the braced list has no element type to
    // deduce.
    for (NetworkDiscovery* discovery :
         {static_cast<NetworkDiscovery*>(&announcer), static_cast<NetworkDiscovery*>(&listener)}) {
        discovery->socketFactory = UdpBroadcastSocket::Factory();
        discovery->broadcastPort = discoveryPort;
        // Little more than one frame, so many announcements reach the joiner while it is still
        // connecting.
        discovery->broadcastInterval = 20;
        discovery->broadcastAddresses = {"127.255.255.255"};
        ASSERT_TRUE(discovery->Initialize());
    }
    ASSERT_NE(hostManager.StartHost(), nullptr);
    // Possible only after StartHost, which runs the factory and binds the port.
    joinManager.networkPort = hostTransport->BoundPort();
    ASSERT_TRUE(announcer.StartAsServer());
    ASSERT_TRUE(listener.StartAsClient());

    LogCapture log;
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    // Two connections are the host's own and the joiner's. On a time-out the loop just ends and
    // the assertion after it reports the failure.
    while (hostManager.Server()->Connections().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        hostScene.Tick();
        joinScene.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(hostManager.Server()->Connections().size(), 2u);
    // Several more announcements arrive while and after connecting; none starts a second client.
    for (int i = 0; i < 60; ++i) {
        // Sixty frames are one second of scene time, enough for dozens of announcements at 20 ms.
        hostScene.Tick();
        joinScene.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(listener.clientStarts, 1);
    EXPECT_TRUE(joinManager.Client()->IsConnected());
    EXPECT_EQ(joinManager.networkAddress, "127.0.0.1");
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "A network session is already active"));
}

}  // namespace
}  // namespace sixdice
