/*
 * Simulates peers inside one process by letting transports write straight into each other's event
 * queues. Listen enters the transport in the network's port table, Connect looks it up there and
 * creates a link on both sides, and Send, Disconnect and Shutdown follow that link to the remote.
 * Each side numbers its peers itself, so a link stores the id the remote uses for it.
 */
#include "platform/netfw/MemoryTransport.h"

namespace sixdice {

bool MemoryTransport::Listen(const std::string&, std::uint16_t port, std::uint32_t maxPeers) {
    if (listening_ || network_.listeners_.contains(port)) {
        return false;
    }
    network_.listeners_[port] = this;
    listening_ = true;
    port_ = port;
    maxPeers_ = maxPeers;
    return true;
}

std::optional<PeerId> MemoryTransport::Connect(const std::string&, std::uint16_t port) {
    const PeerId peer = ++lastPeer_;
    const auto it = network_.listeners_.find(port);
    // An unknown port, a connection to itself and a full listener are all refused through the
    // event queue; the caller still gets an id, which the Disconnected event then names.
    if (it == network_.listeners_.end() || it->second == this ||
        it->second->links_.size() >= it->second->maxPeers_) {
        Enqueue({TransportEvent::Kind::Disconnected, peer, Channel::Reliable, {}});
        return peer;
    }
    MemoryTransport& listener = *it->second;
    links_[peer] = Link{&listener, listener.Accept(*this, peer)};
    Enqueue({TransportEvent::Kind::Connected, peer, Channel::Reliable, {}});
    return peer;
}

PeerId MemoryTransport::Accept(MemoryTransport& remote, PeerId remotePeer) {
    const PeerId peer = ++lastPeer_;
    links_[peer] = Link{&remote, remotePeer};
    Enqueue({TransportEvent::Kind::Connected, peer, Channel::Reliable, {}});
    return peer;
}

void MemoryTransport::Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) {
    const auto it = links_.find(peer);
    if (it != links_.end()) {
        // The event carries the receiver's id for this link. If our peer 1 is the listener's peer
        // 3, a packet sent to 1 arrives there as data from 3.
        it->second.remote->Enqueue(
            {TransportEvent::Kind::Data, it->second.remotePeer, channel, {packet.begin(), packet.end()}});
    }
}

void MemoryTransport::Disconnect(PeerId peer) {
    const auto it = links_.find(peer);
    if (it == links_.end()) {
        return;
    }
    // Copied because the erase below destroys the map entry that is still needed to reach the
    // remote.
    const Link link = it->second;
    links_.erase(it);
    link.remote->links_.erase(link.remotePeer);
    link.remote->Enqueue({TransportEvent::Kind::Disconnected, link.remotePeer, Channel::Reliable, {}});
    Enqueue({TransportEvent::Kind::Disconnected, peer, Channel::Reliable, {}});
}

bool MemoryTransport::Poll(TransportEvent& event) {
    if (events_.empty()) {
        return false;
    }
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

void MemoryTransport::Shutdown() {
    for (const auto& [peer, link] : links_) {
        link.remote->links_.erase(link.remotePeer);
        link.remote->Enqueue({TransportEvent::Kind::Disconnected, link.remotePeer, Channel::Reliable, {}});
    }
    links_.clear();
    // Unread events are dropped and this side gets no Disconnected of its own; only the remotes
    // are told.
    events_.clear();
    if (listening_) {
        network_.listeners_.erase(port_);
        listening_ = false;
    }
}

}  // namespace sixdice
