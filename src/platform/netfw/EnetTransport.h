#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/Transport.h"

// ENet's own names, so that only the implementation includes enet.h.
struct _ENetHost;
struct _ENetPeer;

namespace sixdice {

// Scene data of the session manager's ENet transport.
struct EnetSettings {
    // Empty: a host listens on every interface, so LAN peers reach it whatever address the session
    // manager holds for its clients. Tests bind to 127.0.0.1.
    std::string bindAddress;
    // A peer whose reliable traffic goes unanswered this long is dropped and reported as
    // disconnected; ENet's own default of 30 s would leave a lost opponent on screen far too long.
    std::uint32_t timeoutMinimumMs = 2000;
    std::uint32_t timeoutMaximumMs = 5000;
    // Unanswered retransmissions (a power of two) after which the minimum above applies.
    std::uint32_t timeoutLimit = 8;
    // Keeps a quiet link measured, so a dead one is noticed even while nobody sends anything.
    std::uint32_t pingIntervalMs = 500;
    // Larger packets from a peer are refused by ENet before they cost memory.
    std::size_t maximumPacketBytes = 1 << 20;
    // A peer that has not finished ENet's connection handshake this long after it began is dropped:
    // half-open connects (a flood of junk CONNECTs) must not hold the slots real players need.
    std::uint32_t handshakeTimeoutMs = 2000;
    // Peer slots a host keeps beyond its session's connections, for handshakes under way.
    std::uint32_t spareHandshakeSlots = 16;
    // At most one warning this often about datagrams ENet cannot read, with their count.
    std::uint32_t unreadableWarningIntervalMs = 10000;
    // 2: the session's reliable and unreliable channels; 3 adds the relay's control channel.
    std::size_t channelCount = 2;
    // False for a host whose starter takes the next port when this one is taken: no error then.
    bool reportTakenPort = true;
};

// A Transport over ENet: channel 0 reliable and ordered, channel 1 unreliable (2, when configured,
// reliable control). A host listens on a
// UDP port; a client has one peer. Everything happens in Poll, on the calling thread.
class EnetTransport final : public Transport {
public:
    explicit EnetTransport(EnetSettings settings = {});
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;
    ~EnetTransport() override;

    // The session manager's transport factory for these settings.
    static NetworkManager::TransportFactory Factory(EnetSettings settings = {});

    // The address argument names where clients will find us, not where we bind (see EnetSettings).
    // Port 0 takes any free port; BoundPort tells which.
    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override;
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override;
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override;
    // Sends what is queued, then leaves; Poll reports the peer as disconnected at once.
    void Disconnect(PeerId peer) override;
    bool Poll(TransportEvent& event) override;
    void Flush() override;
    void Shutdown() override;

    std::uint16_t BoundPort() const;
    // The peer's address as "a.b.c.d:port", empty for an unknown peer.
    std::string PeerAddress(PeerId peer) const;
    // Bytes handed to the socket, ENet's own headers and acknowledgements included.
    std::uint64_t SentBytes() const;
    // Datagrams handed to the socket: each costs ENet's header, and the IP and UDP headers below it.
    std::uint64_t SentDatagrams() const;

private:
    PeerId Adopt(_ENetPeer* peer);
    void DropHalfOpenPeers();
    // Datagrams larger than ENet reads: dropped here, so its servicing goes on.
    void DiscardOversizedDatagrams();
    void CountUnreadable(std::uint32_t count);
    PeerId IdOf(const _ENetPeer* peer) const;
    _ENetPeer* Find(PeerId peer) const;
    void Forget(PeerId peer);

    EnetSettings settings_;
    _ENetHost* host_ = nullptr;
    std::map<PeerId, _ENetPeer*> peers_;
    struct Handshake {
        std::uint32_t connectId = 0;
        std::uint32_t sinceMs = 0;
    };
    // Host peers whose handshake is under way, by ENet slot.
    std::map<const _ENetPeer*, Handshake> handshakes_;
    std::uint32_t unreadable_ = 0;
    std::uint32_t lastUnreadableWarningMs_ = 0;
    bool warnedUnreadable_ = false;
    std::deque<TransportEvent> localEvents_;
    PeerId lastPeer_ = 0;
};

}  // namespace sixdice
