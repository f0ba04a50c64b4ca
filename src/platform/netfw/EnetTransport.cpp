/*
 * Runs a network session's transport over one ENet host, opened either by Listen for many peers or
 * by Connect for one. Adopt gives each peer an id, kept both in peers_ and in the peer's data
 * field; null data means the session does not know the peer. Poll services ENet, turns its events
 * into transport events and hands them out one at a time through localEvents_, where Disconnect
 * also puts its own. Shutdown ends the session and frees the host, after which Listen or Connect
 * may be called again.
 */
#include "platform/netfw/EnetTransport.h"

#include <enet/enet.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdint>

#include "platform/core/Log.h"

namespace sixdice {

namespace {

// Socket errors in one Poll after which it gives up until the next frame.
constexpr int MAX_ERRORS_PER_POLL = 64;

// These are the states in which a remote side has asked to connect but ENet has not yet reported
// it as connected. Such a peer already occupies a slot of the host.
bool HandshakeUnderWay(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

// ENet wants one initialisation per process before any host exists.
bool EnetReady() {
    // The static runs its initialiser once, so a failure is remembered too: later calls return
    // false without trying or logging again.
    static const bool ready = [] {
        if (enet_initialize() != 0) {
            Log::Error("ENet could not be initialised; no network sessions are possible");
            return false;
        }
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

std::string Describe(const ENetAddress& address) {
    char ip[64] = {};
    if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) {
        return "?:" + std::to_string(address.port);
    }
    return std::string(ip) + ":" + std::to_string(address.port);
}

}  // namespace

EnetTransport::EnetTransport(EnetSettings settings) : settings_(std::move(settings)) {}

EnetTransport::~EnetTransport() {
    Shutdown();
}

NetworkManager::TransportFactory EnetTransport::Factory(EnetSettings settings) {
    // The settings are captured by value, so the factory can outlive the caller's copy and make
    // several transports from it.
    return [settings] { return std::make_unique<EnetTransport>(settings); };
}

bool EnetTransport::Listen(const std::string&, std::uint16_t port, std::uint32_t maxPeers) {
    // One transport has one host at a time; a second Listen or Connect is refused until Shutdown.
    if (host_ != nullptr || !EnetReady()) {
        return false;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!settings_.bindAddress.empty() &&
        enet_address_set_host_ip(&address, settings_.bindAddress.c_str()) != 0) {
        Log::Error("Cannot listen on \"" + settings_.bindAddress + "\": not an IPv4 address");
        return false;
    }
    // Unfinished handshakes take slots as well, so the spare ones keep them from crowding out real
    // players: 4 peers and 2 spares give 6 slots. The lower bound of 1 covers a sum of 0.
    const std::size_t peerCount =
        std::clamp<std::size_t>(std::size_t{maxPeers} + settings_.spareHandshakeSlots, 1,
                                ENET_PROTOCOL_MAXIMUM_PEER_ID);  // ENet's ceiling
    host_ = enet_host_create(&address, peerCount, settings_.channelCount, 0, 0);
    if (host_ == nullptr) {
        // With reportTakenPort off, the failure is silent and the caller has only the return value
        // to go by.
        if (!settings_.reportTakenPort) {
            return false;
        }
        Log::Error("Cannot listen on UDP port " + std::to_string(port) +
                   ": it is taken by another program or not allowed");
        return false;
    }
    host_->maximumPacketSize = settings_.maximumPacketBytes;
    return true;
}

std::optional<PeerId> EnetTransport::Connect(const std::string& address, std::uint16_t port) {
    if (host_ != nullptr || !EnetReady()) {
        return std::nullopt;
    }
    ENetAddress remote{};
    remote.port = port;
    // Accepts host names as well as dotted addresses, and a name lookup can block the calling
    // thread.
    if (enet_address_set_host(&remote, address.c_str()) != 0) {
        Log::Error("Cannot connect to \"" + address + "\": the address does not resolve");
        return std::nullopt;
    }
    host_ = enet_host_create(nullptr, 1, settings_.channelCount, 0, 0);
    if (host_ == nullptr) {
        Log::Error("Cannot connect to " + Describe(remote) + ": no UDP socket");
        return std::nullopt;
    }
    host_->maximumPacketSize = settings_.maximumPacketBytes;
    ENetPeer* peer = enet_host_connect(host_, &remote, settings_.channelCount, 0);
    if (peer == nullptr) {
        Log::Error("Cannot connect to " + Describe(remote) + ": ENet has no free peer");
        // Frees the host again; otherwise host_ would stay set and each later Connect would be
        // refused.
        Shutdown();
        return std::nullopt;
    }
    // The id is returned before the handshake is done. Send drops packets for it until ENet
    // reports the connection, which Poll passes on as Connected.
    return Adopt(peer);
}

// Must run before anything looks the peer up by id. Ids come from a growing counter rather than
// from ENet's slots, so a reused slot gets a new id and a late call with the old one finds
// nothing.
PeerId EnetTransport::Adopt(ENetPeer* peer) {
    const PeerId id = ++lastPeer_;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    enet_peer_timeout(peer, settings_.timeoutLimit, settings_.timeoutMinimumMs, settings_.timeoutMaximumMs);
    enet_peer_ping_interval(peer, settings_.pingIntervalMs);
    peers_[id] = peer;
    return id;
}

PeerId EnetTransport::IdOf(const ENetPeer* peer) const {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

ENetPeer* EnetTransport::Find(PeerId peer) const {
    const auto it = peers_.find(peer);
    return it != peers_.end() ? it->second : nullptr;
}

void EnetTransport::Forget(PeerId peer) {
    if (ENetPeer* enetPeer = Find(peer)) {
        // ENet may still report events for this peer; with its data cleared, Poll passes none of
        // them on.
        enetPeer->data = nullptr;
        peers_.erase(peer);
    }
}

void EnetTransport::Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) {
    ENetPeer* enetPeer = Find(peer);
    // Packets for unknown peers or ones still connecting are dropped without a log line, since a
    // peer can leave while the session is still sending.
    if (enetPeer == nullptr || enetPeer->state != ENET_PEER_STATE_CONNECTED) {
        return;
    }
    if (static_cast<std::size_t>(channel) >= settings_.channelCount) {
        return;
    }
    // Control goes out reliably too; only the Unreliable channel may lose packets.
    const bool reliable = channel != Channel::Unreliable;
    ENetPacket* enetPacket =
        enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enetPacket == nullptr) {
        Log::Error("Dropped a packet of " + std::to_string(packet.size()) + " bytes: out of memory");
        return;
    }
    // Once ENet accepts the packet it owns and frees it. After a refusal it is still ours, but it
    // may be destroyed only if nothing inside ENet refers to it.
    if (enet_peer_send(enetPeer, static_cast<enet_uint8>(channel), enetPacket) != 0 &&
        enetPacket->referenceCount == 0) {
        Log::Error("Dropped a packet of " + std::to_string(packet.size()) + " bytes that ENet refused");
        enet_packet_destroy(enetPacket);
    }
}

void EnetTransport::Disconnect(PeerId peer) {
    ENetPeer* enetPeer = Find(peer);
    if (enetPeer == nullptr) {
        return;
    }
    // ENet throws away what is still queued when a disconnect begins; send it first.
    enet_host_flush(host_);
    enet_peer_disconnect(enetPeer, 0);
    Forget(peer);
    // Forget has cut the link to ENet's own disconnect event, so this entry is the one the session
    // gets, at a later Poll.
    localEvents_.push_back({TransportEvent::Kind::Disconnected, peer, Channel::Reliable, {}});
}

// Gives back slots held by remote sides that began a handshake and never finished it. Each slot's
// start time is noted on the first call that sees it, and the slot is reset once
// handshakeTimeoutMs has passed.
void EnetTransport::DropHalfOpenPeers() {
    const std::uint32_t now = enet_time_get();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer& peer = host_->peers[i];
        // Our own connect (a client's) has its own time-out and is adopted from the start.
        if (peer.data != nullptr || !HandshakeUnderWay(peer)) {
            handshakes_.erase(&peer);
            continue;
        }
        Handshake& handshake = handshakes_[&peer];
        // A different connectID means the slot now serves another attempt, so its time starts
        // afresh. Since 0 stands for "no start noted", a clock reading of 0 is stored as 1.
        if (handshake.connectId != peer.connectID || handshake.sinceMs == 0) {
            handshake = {peer.connectID, now == 0 ? 1 : now};
            continue;
        }
        // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms.
        if (now - handshake.sinceMs >= settings_.handshakeTimeoutMs) {
            Log::Info("Dropped a connection from " + Describe(peer.address) +
                      " that did not finish its handshake");
            // A reset frees the slot at once, sends nothing to the other side and raises no event.
            // The session never got an id for this peer, so it has nothing to clean up.
            enet_peer_reset(&peer);
            handshakes_.erase(&peer);
        }
    }
}

// Clears oversized datagrams from the front of the socket's queue before ENet reads them. It stops
// at the first one of acceptable size, so later ones wait for another call.
void EnetTransport::DiscardOversizedDatagrams() {
    std::uint32_t dropped = 0;
    std::uint8_t probe = 0;
    for (;;) {
        // MSG_TRUNC makes recv return the datagram's full length although the buffer holds one
        // byte, and MSG_PEEK leaves it queued. An empty queue gives -1, which also ends the loop.
        const ssize_t size = ::recv(host_->socket, &probe, sizeof probe, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (size <= static_cast<ssize_t>(ENET_PROTOCOL_MAXIMUM_MTU)) {
            break;
        }
        // Reading even one byte removes the whole datagram, as UDP discards what does not fit.
        if (::recv(host_->socket, &probe, sizeof probe, MSG_DONTWAIT) < 0) {
            break;
        }
        ++dropped;
    }
    CountUnreadable(dropped);
}

// Limits the warnings without losing the count. With an interval of 5000 ms, 3 bad datagrams are
// logged at once; 10 more within that time are held back and logged as one sum by the first call
// after it. That is why a count of 0 is worth passing in.
void EnetTransport::CountUnreadable(std::uint32_t count) {
    unreadable_ += count;
    if (unreadable_ == 0) {
        return;
    }
    const std::uint32_t now = enet_time_get();
    if (warnedUnreadable_ && now - lastUnreadableWarningMs_ < settings_.unreadableWarningIntervalMs) {
        return;
    }
    Log::Warning("Ignored " + std::to_string(unreadable_) +
                 " datagrams that ENet cannot read (larger than it takes, or broken)");
    unreadable_ = 0;
    lastUnreadableWarningMs_ = now;
    warnedUnreadable_ = true;
}

// Delivers one event per call and returns false when there is none for now, so the caller repeats
// it until then. Events already queued go out before ENet is serviced again.
bool EnetTransport::Poll(TransportEvent& event) {
    if (host_ != nullptr && localEvents_.empty()) {
        DropHalfOpenPeers();
        DiscardOversizedDatagrams();
    }
    int errors = 0;
    while (localEvents_.empty() && host_ != nullptr) {
        ENetEvent enetEvent{};
        // A timeout of 0 makes ENet return at once, so the frame never waits for the network.
        const int result = enet_host_service(host_, &enetEvent, 0);
        if (result < 0) {
            // One unreadable datagram costs only itself; the rest of the frame's traffic is still read.
            CountUnreadable(1);
            // Without this limit a socket that fails on every read would keep the loop, and so the
            // frame, from ending.
            if (++errors >= MAX_ERRORS_PER_POLL) {
                return false;
            }
            DiscardOversizedDatagrams();
            continue;
        }
        if (result == 0) {
            return false;
        }
        switch (enetEvent.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // A client knows its one peer from Connect; a host meets its peers here.
                const PeerId id =
                    enetEvent.peer->data != nullptr ? IdOf(enetEvent.peer) : Adopt(enetEvent.peer);
                // Filling the queue ends the loop, so ENet is not asked for another event until
                // this one is taken.
                localEvents_.push_back({TransportEvent::Kind::Connected, id, Channel::Reliable, {}});
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                // Timed out, refused or left: all the same to the session.
                if (enetEvent.peer->data != nullptr) {
                    // Only peers that still have an id get here; one dropped through Disconnect
                    // was reported then and is not reported twice. The id is read before Forget
                    // clears it.
                    const PeerId id = IdOf(enetEvent.peer);
                    Forget(id);
                    localEvents_.push_back({TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}});
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                ENetPacket* packet = enetEvent.packet;
                // Data still arriving from a peer that was already forgotten is ignored, but its
                // packet is destroyed below all the same.
                if (enetEvent.peer->data != nullptr) {
                    // Must match the numbers Send gets by casting Channel. Any channel from 2 up
                    // is read as Control.
                    const Channel channel = enetEvent.channelID == 0   ? Channel::Reliable
                                            : enetEvent.channelID == 1 ? Channel::Unreliable
                                                                       : Channel::Control;
                    localEvents_.push_back({TransportEvent::Kind::Data,
                                            IdOf(enetEvent.peer),
                                            channel,
                                            {packet->data, packet->data + packet->dataLength}});
                }
                enet_packet_destroy(packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    if (localEvents_.empty()) {
        return false;
    }
    event = std::move(localEvents_.front());
    localEvents_.pop_front();
    return true;
}

// Sends queued packets now instead of at the next Poll.
void EnetTransport::Flush() {
    if (host_ != nullptr) {
        enet_host_flush(host_);
    }
}

// Also runs from the destructor and does nothing without a host. The session gets no Disconnected
// events from it, because events not yet polled are thrown away.
void EnetTransport::Shutdown() {
    if (host_ == nullptr) {
        return;
    }
    // A goodbye sent once, without waiting for an answer: a peer that misses it times out instead.
    enet_host_flush(host_);
    for (const auto& [id, peer] : peers_) {
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, 0);
    }
    // Peers live inside the host's memory, so both maps must let go of their pointers when the
    // host is destroyed.
    peers_.clear();
    handshakes_.clear();
    localEvents_.clear();
    enet_host_destroy(host_);
    host_ = nullptr;
}

// Asks the socket itself, so after listening on port 0 this is the port the system picked. 0 means
// no host or a failed query.
std::uint16_t EnetTransport::BoundPort() const {
    ENetAddress address{};
    if (host_ == nullptr || enet_socket_get_address(host_->socket, &address) != 0) {
        return 0;
    }
    return address.port;
}

// Empty once the peer is forgotten, so a log line about a leaving peer needs the address
// beforehand.
std::string EnetTransport::PeerAddress(PeerId peer) const {
    const ENetPeer* enetPeer = Find(peer);
    return enetPeer != nullptr ? Describe(enetPeer->address) : std::string();
}

// Counts belong to the current host: they are 0 without one and start over with the next Listen or
// Connect.
std::uint64_t EnetTransport::SentBytes() const {
    return host_ != nullptr ? host_->totalSentData : 0;
}

std::uint64_t EnetTransport::SentDatagrams() const {
    return host_ != nullptr ? host_->totalSentPackets : 0;
}

}  // namespace sixdice
