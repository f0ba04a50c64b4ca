/*
 * Runs in-memory transports against one shared network object, and linked connection ends against
 * each other, inside a single process. Transports report through queued events: a test calls
 * Listen, Connect, Send or Disconnect and then drains each side to see what arrived. The
 * connection tests sit one level lower, on packet framing: Send gathers messages, Flush turns them
 * into packets, PollPacket takes them out at the far end and SplitPacket cuts them apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/netfw/LoopbackConnection.h"
#include "platform/netfw/MemoryTransport.h"

namespace sixdice {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = TransportEvent::Kind;

// Polling consumes the events, so a second call returns just what was queued since the first.
std::vector<TransportEvent> Drain(Transport& transport) {
    std::vector<TransportEvent> events;
    TransportEvent event;
    while (transport.Poll(event)) {
        events.push_back(event);
    }
    return events;
}

TEST(MemoryTransport, ConnectsSendsBothChannelsAndDisconnects) {
    MemoryNetwork network;
    MemoryTransport server(network);
    MemoryTransport client(network);
    ASSERT_TRUE(server.Listen("localhost", 7777, 4));
    const auto peer = client.Connect("localhost", 7777);
    ASSERT_TRUE(peer.has_value());

    const auto clientEvents = Drain(client);
    ASSERT_EQ(clientEvents.size(), 1u);
    EXPECT_EQ(clientEvents[0].kind, Kind::Connected);
    const auto serverEvents = Drain(server);
    ASSERT_EQ(serverEvents.size(), 1u);
    EXPECT_EQ(serverEvents[0].kind, Kind::Connected);
    // The server learns its own id for the client from this event; `peer` is the client's id for
    // the server and belongs to the other transport.
    const PeerId clientOnServer = serverEvents[0].peer;

    client.Send(*peer, Bytes{1, 2, 3}, Channel::Reliable);
    client.Send(*peer, Bytes{4}, Channel::Unreliable);
    const auto data = Drain(server);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(data[0].channel, Channel::Reliable);
    EXPECT_EQ(data[1].bytes, (Bytes{4}));
    EXPECT_EQ(data[1].channel, Channel::Unreliable);
    EXPECT_EQ(data[1].peer, clientOnServer);

    server.Disconnect(clientOnServer);
    EXPECT_EQ(Drain(client).at(0).kind, Kind::Disconnected);
    EXPECT_EQ(Drain(server).at(0).kind, Kind::Disconnected);
    EXPECT_EQ(server.PeerCount(), 0u);
}

TEST(MemoryTransport, PortIsTakenOnceAndNobodyListeningEndsInDisconnect) {
    MemoryNetwork network;
    MemoryTransport first(network);
    MemoryTransport second(network);
    EXPECT_TRUE(first.Listen("", 7777, 4));
    EXPECT_FALSE(second.Listen("", 7777, 4));
    // A refused Listen leaves the transport usable for another port.
    EXPECT_TRUE(second.Listen("", 7778, 4));

    MemoryTransport lonely(network);
    // Connect hands out a peer even with nobody listening; the failure comes later, as an event.
    ASSERT_TRUE(lonely.Connect("", 9999).has_value());
    EXPECT_EQ(Drain(lonely).at(0).kind, Kind::Disconnected);
}

TEST(MemoryTransport, ShuttingDownTellsThePeersAndFreesThePort) {
    MemoryNetwork network;
    MemoryTransport client(network);
    {
        MemoryTransport server(network);
        ASSERT_TRUE(server.Listen("", 7777, 4));
        client.Connect("", 7777);
        // Takes the Connected event out of the queue, so that the first event after the block is
        // the disconnect caused by the server's destruction.
        Drain(client);
    }
    EXPECT_EQ(Drain(client).at(0).kind, Kind::Disconnected);
    MemoryTransport again(network);
    EXPECT_TRUE(again.Listen("", 7777, 4));
}

TEST(NetworkConnection, BatchesMessagesPerChannelAndSplitsThemBack) {
    auto [hostEnd, clientEnd] = LoopbackConnection::CreatePair();
    hostEnd->Send(Bytes{0xAA, 0xBB});
    hostEnd->Send(Bytes{});
    hostEnd->Send(Bytes{0xCC}, Channel::Unreliable);
    LoopbackConnection::Packet packet;
    EXPECT_FALSE(clientEnd->PollPacket(packet));  // nothing leaves before the flush
    hostEnd->Flush();

    ASSERT_TRUE(clientEnd->PollPacket(packet));
    EXPECT_EQ(packet.channel, Channel::Reliable);
    // Each message follows its length: 02 for AA BB, then 00 for the empty message, which still
    // counts as one.
    EXPECT_EQ(packet.bytes, (Bytes{0x02, 0xAA, 0xBB, 0x00}));
    std::vector<Bytes> messages;
    EXPECT_TRUE(NetworkConnection::SplitPacket(
        packet.bytes, [&](std::span<const std::uint8_t> m) { messages.emplace_back(m.begin(), m.end()); }));
    EXPECT_EQ(messages, (std::vector<Bytes>{{0xAA, 0xBB}, {}}));

    ASSERT_TRUE(clientEnd->PollPacket(packet));
    EXPECT_EQ(packet.channel, Channel::Unreliable);
    EXPECT_EQ(packet.bytes, (Bytes{0x01, 0xCC}));
}

TEST(NetworkConnection, LengthRunningPastThePacketStopsTheSplit) {
    std::vector<Bytes> messages;
    const auto collect = [&](std::span<const std::uint8_t> m) { messages.emplace_back(m.begin(), m.end()); };
    // 01 delivers AA, then 05 promises five bytes where one is left. The split fails, but the
    // message already handed out stays delivered.
    EXPECT_FALSE(NetworkConnection::SplitPacket(Bytes{0x01, 0xAA, 0x05, 0xBB}, collect));
    EXPECT_EQ(messages, (std::vector<Bytes>{{0xAA}}));
    EXPECT_FALSE(NetworkConnection::SplitPacket(Bytes{0x80}, collect));
}

TEST(LoopbackConnection, ClosedLinkCarriesNothing) {
    auto [hostEnd, clientEnd] = LoopbackConnection::CreatePair();
    EXPECT_EQ(hostEnd->ConnectionId(), 0);
    // Closing one end closes both; sending on the other is then harmless and yields no packet.
    clientEnd->Disconnect();
    EXPECT_FALSE(hostEnd->IsOpen());
    hostEnd->Send(Bytes{1});
    hostEnd->Flush();
    LoopbackConnection::Packet packet;
    EXPECT_FALSE(clientEnd->PollPacket(packet));
}

}  // namespace
}  // namespace sixdice
