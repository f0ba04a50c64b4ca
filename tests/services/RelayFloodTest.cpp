// Floods from one client that must not close the relay to everybody else.
#include "services/RelayHarness.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace sixdice::testing {
namespace {

using nlohmann::json;

// A UDP socket of the test's own that speaks to the relay's ENet port by hand.
class RawDatagrams {
public:
    explicit RawDatagrams(int port) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(static_cast<std::uint16_t>(port));
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~RawDatagrams() { ::close(fd_); }

    void Send(const void* data, std::size_t size) {
        ::sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
    }
    // The first half of ENet's handshake, never finished: the relay answers and waits for an ack.
    void SendConnect(std::uint32_t connectId) {
        struct [[gnu::packed]] {
            std::uint16_t peerId;
            ENetProtocolConnect connect;
        } datagram{};
        datagram.peerId = htons(ENET_PROTOCOL_MAXIMUM_PEER_ID);
        datagram.connect.header.command =
            static_cast<enet_uint8>(static_cast<unsigned>(ENET_PROTOCOL_COMMAND_CONNECT) |
                                    static_cast<unsigned>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
        datagram.connect.header.channelID = 0xFF;
        datagram.connect.header.reliableSequenceNumber = htons(1);
        datagram.connect.incomingSessionID = 0xFF;
        datagram.connect.outgoingSessionID = 0xFF;
        datagram.connect.mtu = htonl(1400);
        datagram.connect.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
        datagram.connect.channelCount = htonl(3);
        datagram.connect.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
        datagram.connect.packetThrottleAcceleration = htonl(2);
        datagram.connect.packetThrottleDeceleration = htonl(2);
        datagram.connect.connectID = connectId;
        Send(&datagram, sizeof datagram);
    }

private:
    int fd_;
    sockaddr_in to_{};
};

std::size_t LinesWith(ServiceProcess& process, const std::string& text) {
    std::size_t count = 0;
    std::string output = process.Output();
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
        ++count;
    }
    return count;
}

TEST(RelayFloodTest, HalfFinishedConnectsGiveTheirSlotsBackToRealPeers) {
    RelayServer relay({"--max-peers", "4"});
    ASSERT_TRUE(relay.Up());
    RawDatagrams flood(relay.EnetPort());
    // Far more than the relay has slots, its spare ones included.
    for (std::uint32_t i = 1; i <= 200; ++i) {
        flood.SendConnect(i);
    }
    ASSERT_TRUE(relay.Process().WaitForLine("handshakes_dropped"));
    const json created = relay.Create("after the flood");
    JoinedPeer host = JoinRelay(relay.EnetPort(), created["token"]);
    EXPECT_EQ(host.role, "host");
}

TEST(RelayFloodTest, APeerBeyondTheRelaysPeersIsToldItIsFull) {
    RelayServer relay({"--max-peers", "2"});
    ASSERT_TRUE(relay.Up());
    EnetTestPeer first;
    EnetTestPeer second;
    EnetTestPeer third;
    ASSERT_TRUE(first.Connect(relay.EnetPort()));
    ASSERT_TRUE(second.Connect(relay.EnetPort()));
    ASSERT_TRUE(third.Connect(relay.EnetPort())) << "a spare slot takes the handshake";
    const auto refused = third.NextOf(ENET_EVENT_TYPE_DISCONNECT);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->disconnectData, 4u);
    EXPECT_TRUE(relay.Process().WaitForLine("relay_full"));
}

TEST(RelayFloodTest, MatchCreatesAreLimitedPerAddressAndOthersStillCreate) {
    RelayServer relay({"--create-burst", "5", "--creates-per-second", "0.001", "--matches-per-address", "3"});
    ASSERT_TRUE(relay.Up());
    HttpClient other(relay.HttpPort(), "127.0.0.2");
    const auto create = [](HttpClient& http, const std::string& name) {
        const HttpResult result = http.PostJson("/match/create", json{{"name", name},
                                                                      {"size", 2},
                                                                      {"advertise", true},
                                                                      {"password", ""},
                                                                      {"publicAddress", ""},
                                                                      {"privateAddress", ""},
                                                                      {"eloScore", 0},
                                                                      {"domain", 1}}
                                                                     .dump());
        return json::parse(result.body, nullptr, false);
    };
    std::vector<json> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(relay.Create("mine " + std::to_string(i)));
        ASSERT_TRUE(held.back().value("success", false)) << held.back();
    }
    const json fourth = relay.Create("one too many");
    EXPECT_FALSE(fourth.value("success", true));
    EXPECT_EQ(fourth.value("text", ""), "this address holds as many matches as it may");
    EXPECT_TRUE(create(other, "theirs").value("success", false)) << "another address is not held back";

    // A destroyed match frees its place, but not the creates spent.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(
            relay
                .Call("/match/destroy",
                      {{"networkId", held[i]["networkId"]}, {"token", held[i]["token"]}, {"domain", 1}})
                .value("success", false));
    }
    EXPECT_TRUE(relay.Create("fourth").value("success", false));
    EXPECT_TRUE(relay.Create("fifth").value("success", false));
    const json sixth = relay.Create("sixth");
    EXPECT_FALSE(sixth.value("success", true));
    EXPECT_EQ(sixth.value("text", ""), "too many matches created from this address; try again later");
    EXPECT_TRUE(create(other, "theirs again").value("success", false));
}

TEST(RelayFloodTest, ATokenLongerThanATokenIsRefusedBeforeItIsPutTogether) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    EnetTestPeer peer;
    ASSERT_TRUE(peer.Connect(relay.EnetPort()));
    peer.Send(2, std::string(200 * 1024, 't'), true);
    peer.Flush();
    const auto refused = peer.NextOf(ENET_EVENT_TYPE_DISCONNECT);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->disconnectData, 1u);
    EXPECT_TRUE(relay.Process().WaitForLine("token_too_long"));
}

TEST(RelayFloodTest, DatagramsTooLargeForEnetCostOneLogLineNotOneEach) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    RawDatagrams flood(relay.EnetPort());
    const std::string oversized(6000, 'x');
    for (int i = 0; i < 300; ++i) {
        flood.Send(oversized.data(), oversized.size());
    }
    ASSERT_TRUE(relay.Process().WaitForLine("enet_service_failed"));
    // The relay still serves, and said it once.
    const json created = relay.Create("after junk");
    EXPECT_EQ(JoinRelay(relay.EnetPort(), created["token"]).role, "host");
    EXPECT_LE(LinesWith(relay.Process(), "enet_service_failed"), 2u);
}

}  // namespace
}  // namespace sixdice::testing
