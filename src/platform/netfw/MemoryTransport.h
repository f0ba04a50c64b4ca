#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "platform/netfw/Transport.h"

namespace sixdice {

class MemoryTransport;

// A pretend network inside one process: a transport that listens on a port of the network is
// reachable by any transport of the same network that connects to that port. It must outlive them.
class MemoryNetwork {
public:
    MemoryNetwork() = default;
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

private:
    friend class MemoryTransport;
    std::map<std::uint16_t, MemoryTransport*> listeners_;
};

// A Transport over a MemoryNetwork: every packet is copied bytes, delivered in order on both
// channels and read by the receiver's next Poll. Lets tests and simulations run a remote peer
// in the same process through exactly the code path a socket would take.
class MemoryTransport final : public Transport {
public:
    explicit MemoryTransport(MemoryNetwork& network) : network_(network) {}
    MemoryTransport(const MemoryTransport&) = delete;
    MemoryTransport& operator=(const MemoryTransport&) = delete;
    ~MemoryTransport() override { Shutdown(); }

    // False when the port is taken on this network.
    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override;
    // Nobody listening on the port ends in a Disconnected event, as a timed-out attempt would.
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override;
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override;
    void Disconnect(PeerId peer) override;
    bool Poll(TransportEvent& event) override;
    void Flush() override {}
    void Shutdown() override;

    std::size_t PeerCount() const { return links_.size(); }

private:
    struct Link {
        MemoryTransport* remote = nullptr;
        PeerId remotePeer = 0;
    };

    PeerId Accept(MemoryTransport& remote, PeerId remotePeer);
    void Enqueue(TransportEvent event) { events_.push_back(std::move(event)); }

    MemoryNetwork& network_;
    bool listening_ = false;
    std::uint16_t port_ = 0;
    std::uint32_t maxPeers_ = 0;
    std::map<PeerId, Link> links_;
    std::deque<TransportEvent> events_;
    PeerId lastPeer_ = 0;
};

}  // namespace sixdice
