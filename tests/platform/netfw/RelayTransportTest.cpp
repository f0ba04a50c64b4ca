/*
 * Drives RelayTransport from both ends of a match against a small relay that runs in the test
 * process over real local sockets. The relay admits a peer by its first packet, tells both sides
 * about each other over the control channel and copies game packets across unchanged. Nothing runs
 * in the background: a test makes its calls, then PumpUntil polls the relay and both ends in turn,
 * sorting their events into host and client lists until a condition holds or time runs out.
 */
#include "platform/netfw/RelayTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace sixdice {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The relay's ENet face as its contract gives it, for one match: the first packet must be the token on
// the control channel; each side hears when the other arrives and leaves; the two game channels are
// passed across unread.
class StandInRelay {
public:
    // Port 0 lets the system choose a free port, so runs do not collide; Port() then reports the
    // one that was bound.
    StandInRelay() : enet_(Settings()) { listening_ = enet_.Listen("127.0.0.1", 0, 8); }

    std::uint16_t Port() const { return enet_.BoundPort(); }
    bool Listening() const { return listening_; }
    std::vector<std::string> tokens{"host-token", "client-token"};

    void Poll() {
        TransportEvent event;
        while (enet_.Poll(event)) {
            if (event.kind == TransportEvent::Kind::Disconnected) {
                // A peer turned away for its token was never put in sides_, so its disconnect is
                // passed over and the admitted side hears nothing of it.
                const auto side = sides_.find(event.peer);
                if (side != sides_.end()) {
                    sides_.erase(side);
                    Tell(Other(event.peer), R"({"relay":"peerDisconnected"})");
                }
            } else if (event.kind == TransportEvent::Kind::Data) {
                Receive(event);
            }
        }
        // Replies and forwarded packets queued while draining the events go out here, in the same
        // pass.
        enet_.Flush();
    }

private:
    static EnetSettings Settings() {
        EnetSettings settings;
        settings.channelCount = 3;
        settings.bindAddress = "127.0.0.1";
        return settings;
    }
    void Tell(std::optional<PeerId> peer, const std::string& text) {
        if (peer) {
            enet_.Send(*peer, Bytes(text), Channel::Control);
        }
    }
    // Works for a match of two: the first admitted peer that is not the given one is the other
    // side. Empty while a side is alone, and Tell then sends nothing.
    std::optional<PeerId> Other(PeerId peer) const {
        for (const auto& [id, token] : sides_) {
            if (id != peer) {
                return id;
            }
        }
        return std::nullopt;
    }
    void Receive(const TransportEvent& event) {
        // A peer that is not yet in sides_ can only present its token. A wrong token, or a right
        // one on a game channel, ends in a disconnect with no message, so the sender learns of it
        // from the lost link.
        if (!sides_.contains(event.peer)) {
            const std::string token(event.bytes.begin(), event.bytes.end());
            if (event.channel != Channel::Control ||
                std::find(tokens.begin(), tokens.end(), token) == tokens.end()) {
                enet_.Disconnect(event.peer);
                return;
            }
            sides_[event.peer] = token;
            Tell(event.peer, token == "host-token" ? R"({"relay":"joined","role":"host"})"
                                                   : R"({"relay":"joined","role":"client"})");
            // Sent after "joined", so the newcomer knows it is in before it hears of the other
            // side. The side that was waiting gets its "peerConnected" at the same moment.
            if (const std::optional<PeerId> other = Other(event.peer)) {
                Tell(event.peer, R"({"relay":"peerConnected"})");
                Tell(other, R"({"relay":"peerConnected"})");
            }
            return;
        }
        // Control packets from an admitted side stop here. If one were copied across, a player
        // could imitate the relay's own notices to the other end.
        if (const std::optional<PeerId> other = Other(event.peer);
            other && event.channel != Channel::Control) {
            enet_.Send(*other, event.bytes, event.channel);
        }
    }

    EnetTransport enet_;
    bool listening_ = false;
    std::map<PeerId, std::string> sides_;
};

// Polls the relay and both ends until `done` or five seconds have passed.
bool PumpUntil(StandInRelay& relay, std::vector<RelayTransport*> ends,
               std::vector<TransportEvent>& hostEvents, std::vector<TransportEvent>& clientEvents,
               const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        relay.Poll();
        // The position decides where events land: index 0 fills hostEvents, index 1 fills
        // clientEvents. A null entry keeps the other end in its place when one side takes no part.
        for (size_t i = 0; i < ends.size(); ++i) {
            if (ends[i] == nullptr) {
                continue;
            }
            TransportEvent event;
            while (ends[i]->Poll(event)) {
                (i == 0 ? hostEvents : clientEvents).push_back(event);
            }
            ends[i]->Flush();
        }
        // Tested after both ends are drained and flushed, so a condition sees all events of this
        // pass. On a timeout the result is false and the events gathered so far remain in the
        // lists.
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool Has(const std::vector<TransportEvent>& events, TransportEvent::Kind kind) {
    return std::any_of(events.begin(), events.end(),
                       [kind](const TransportEvent& e) { return e.kind == kind; });
}

TEST(RelayTransportTest, BothSidesMeetThroughTheRelayAndTheirPacketsCrossOnTheirChannels) {
    StandInRelay relay;
    ASSERT_TRUE(relay.Listening());
    RelayTransport host("host-token");
    RelayTransport client("client-token");
    std::vector<TransportEvent> hostEvents;
    std::vector<TransportEvent> clientEvents;
    ASSERT_TRUE(host.Listen("127.0.0.1", relay.Port(), 2));
    ASSERT_TRUE(PumpUntil(relay, {&host, nullptr}, hostEvents, clientEvents, [&] { return host.Joined(); }));
    EXPECT_TRUE(hostEvents.empty()) << "nobody to meet yet";
    const std::optional<PeerId> hostPeer = client.Connect("127.0.0.1", relay.Port());
    ASSERT_TRUE(hostPeer.has_value());
    ASSERT_TRUE(PumpUntil(relay, {&host, &client}, hostEvents, clientEvents, [&] {
        return Has(hostEvents, TransportEvent::Kind::Connected) &&
               Has(clientEvents, TransportEvent::Kind::Connected);
    }));
    // Connect gave out this id before the two sides had met; the later Connected event has to
    // carry the same one.
    EXPECT_EQ(clientEvents[0].peer, *hostPeer);
    const PeerId clientPeer = hostEvents[0].peer;
    hostEvents.clear();
    clientEvents.clear();

    host.Send(clientPeer, Bytes("state"), Channel::Reliable);
    host.Send(clientPeer, Bytes("pose"), Channel::Unreliable);
    // Even the text of a valid token must not get through on the control channel, so of these
    // three sends the client should see two.
    host.Send(clientPeer, Bytes("host-token"), Channel::Control);
    client.Send(*hostPeer, Bytes("tap"), Channel::Reliable);
    ASSERT_TRUE(PumpUntil(relay, {&host, &client}, hostEvents, clientEvents,
                          [&] { return clientEvents.size() >= 2 && !hostEvents.empty(); }));
    ASSERT_EQ(clientEvents.size(), 2u) << "the session cannot speak on the relay's own channel";
    EXPECT_EQ(clientEvents[0].bytes, Bytes("state"));
    EXPECT_EQ(clientEvents[0].channel, Channel::Reliable);
    EXPECT_EQ(clientEvents[1].bytes, Bytes("pose"));
    EXPECT_EQ(clientEvents[1].channel, Channel::Unreliable);
    EXPECT_EQ(hostEvents[0].bytes, Bytes("tap"));
    EXPECT_EQ(hostEvents[0].peer, clientPeer);

    // The client leaves: the host hears of it and keeps its link for the next to arrive.
    client.Shutdown();
    // Dropping the earlier events leaves the Disconnected event as the thing to wait for, and
    // back() then refers to it.
    hostEvents.clear();
    ASSERT_TRUE(PumpUntil(relay, {&host, nullptr}, hostEvents, clientEvents,
                          [&] { return Has(hostEvents, TransportEvent::Kind::Disconnected); }));
    EXPECT_EQ(hostEvents.back().peer, clientPeer);
    EXPECT_TRUE(host.Joined());
}

TEST(RelayTransportTest, AWrongTokenIsRefusedAndTheClientHearsItsAttemptFailed) {
    StandInRelay relay;
    ASSERT_TRUE(relay.Listening());
    RelayTransport client("stolen-token");
    std::vector<TransportEvent> unused;
    std::vector<TransportEvent> clientEvents;
    const std::optional<PeerId> hostPeer = client.Connect("127.0.0.1", relay.Port());
    ASSERT_TRUE(hostPeer.has_value());
    // The relay answers a bad token by cutting the link, so the failure shows up as Disconnected
    // for the id Connect returned, with no Connected before it.
    ASSERT_TRUE(PumpUntil(relay, {nullptr, &client}, unused, clientEvents,
                          [&] { return Has(clientEvents, TransportEvent::Kind::Disconnected); }));
    EXPECT_FALSE(Has(clientEvents, TransportEvent::Kind::Connected));
    EXPECT_EQ(clientEvents.back().peer, *hostPeer);
    EXPECT_FALSE(client.Joined());
}

}  // namespace
}  // namespace sixdice
