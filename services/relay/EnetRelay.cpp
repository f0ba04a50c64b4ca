#include "relay/EnetRelay.h"

#include "http/WallClock.h"
#include "ops/EventLog.h"

#include <enet/enet.h>

#include <boost/asio/post.hpp>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace sixdice::services {

namespace asio = boost::asio;

namespace {

constexpr std::uint8_t kChannelCount = 3;
constexpr std::int64_t kHousekeepingMs = 100;
constexpr auto kTickPeriod = std::chrono::milliseconds(5);
// Socket errors in one service after which it waits for the next tick.
constexpr int kMaxErrorsPerService = 64;
// The biggest datagram an unseated peer needs: ENet's connect, its acknowledgements and a token.
constexpr std::size_t kMaxUnseatedDatagram = 512;

thread_local EnetRelay* servicing = nullptr;

bool HandshakeUnderWay(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

std::string Describe(const ENetAddress& address) {
    char host[64] = "?";
    enet_address_get_host_ip(&address, host, sizeof host);
    return std::string(host) + ':' + std::to_string(address.port);
}

}  // namespace

// An ENet peer as a side of a match.
class EnetRelay::Side final : public RelayPeer {
public:
    Side(EnetRelay& relay, ENetPeer* peer) : relay_(relay), peer_(peer) {}

    void SendGame(RelayChannel channel, std::span<const std::uint8_t> bytes) override {
        Send(static_cast<std::uint8_t>(channel), bytes.data(), bytes.size(),
             channel == RelayChannel::Unreliable ? 0 : ENET_PACKET_FLAG_RELIABLE);
    }
    void SendControl(std::string_view json) override {
        Send(static_cast<std::uint8_t>(RelayChannel::Control), json.data(), json.size(),
             ENET_PACKET_FLAG_RELIABLE);
    }
    void Drop(DropReason reason) override { enet_peer_disconnect(peer_, static_cast<std::uint32_t>(reason)); }
    std::string Address() const override { return Describe(peer_->address); }

private:
    void Send(std::uint8_t channel, const void* data, std::size_t size, std::uint32_t flags) {
        ENetPacket* packet = enet_packet_create(data, size, flags);
        if (packet != nullptr && enet_peer_send(peer_, channel, packet) != 0) {
            enet_packet_destroy(packet);
        }
        relay_.ScheduleFlush();
    }

    EnetRelay& relay_;
    ENetPeer* peer_;
};

EnetRelay::EnetRelay(asio::io_context& context, Switchboard& board, EnetRelayOptions options)
    : context_(context), board_(board), options_(std::move(options)), socket_(context), timer_(context) {
    static std::once_flag initialized;
    std::call_once(initialized, [] {
        if (enet_initialize() != 0) {
            throw std::runtime_error("ENet would not start");
        }
    });
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options_.host.c_str()) != 0) {
        throw std::runtime_error("not an IPv4 address: " + options_.host);
    }
    address.port = options_.port;
    host_ = enet_host_create(&address,
                             std::min<std::size_t>(options_.maxPeers + options_.spareHandshakeSlots,
                                                   ENET_PROTOCOL_MAXIMUM_PEER_ID),
                             kChannelCount, 0, 0);
    if (host_ == nullptr) {
        throw std::runtime_error("cannot bind ENet to " + options_.host + ':' +
                                 std::to_string(options_.port));
    }
    host_->maximumPacketSize = options_.maxMessageBytes;
    host_->intercept = &EnetRelay::Intercept;
    // A descriptor of its own, so that Asio's closing it leaves ENet's socket alone.
    socket_.assign(::dup(host_->socket));
    lastHousekeepingMs_ = WallClockMs();
    WaitForDatagrams();
    Tick();
}

EnetRelay::~EnetRelay() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    timer_.cancel();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        delete static_cast<Side*>(host_->peers[i].data);
        host_->peers[i].data = nullptr;
    }
    enet_host_destroy(host_);
}

std::uint16_t EnetRelay::Port() const {
    return host_->address.port;
}

void EnetRelay::ScheduleFlush() {
    if (flushScheduled_) {
        return;
    }
    flushScheduled_ = true;
    asio::post(context_, [this] {
        flushScheduled_ = false;
        enet_host_flush(host_);
    });
}

void EnetRelay::WaitForDatagrams() {
    socket_.async_wait(asio::posix::stream_descriptor::wait_read, [this](boost::system::error_code error) {
        if (error) {
            return;
        }
        Service();
        WaitForDatagrams();
    });
}

void EnetRelay::Tick() {
    timer_.expires_after(kTickPeriod);
    timer_.async_wait([this](boost::system::error_code error) {
        if (error) {
            return;
        }
        Service();
        const std::int64_t now = WallClockMs();
        if (now - lastHousekeepingMs_ >= kHousekeepingMs) {
            lastHousekeepingMs_ = now;
            DropHalfOpenPeers(now);
            board_.Housekeeping(now);
            RelayStats().PeersConnected(host_->connectedPeers);
        }
        Tick();
    });
}

void EnetRelay::Service() {
    servicing = this;
    int errors = 0;
    ENetEvent event;
    for (;;) {
        const int got = enet_host_service(host_, &event, 0);
        if (got == 0) {
            break;
        }
        const std::int64_t now = WallClockMs();
        if (got < 0) {
            // A datagram too large for ENet costs only itself; the others are still read.
            if (const auto held = serviceFailures_.Pass(now)) {
                ServiceLog().Error("enet_service_failed", {{"heldBack", *held}});
            }
            if (++errors >= kMaxErrorsPerService) {
                break;
            }
            continue;
        }
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                OnConnect(event.peer, now);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                OnReceive(event, now);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnDisconnect(event.peer, now);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    servicing = nullptr;
    const std::int64_t now = WallClockMs();
    for (ENetPeer* peer : std::exchange(oversized_, {})) {
        auto* side = static_cast<Side*>(peer->data);
        if (side != nullptr) {
            board_.Refuse(*side, PeerRefusal::TokenTooLong, now);
        }
    }
    enet_host_flush(host_);
}

int EnetRelay::Intercept(ENetHost* host, ENetEvent*) {
    if (host->receivedDataLength <= kMaxUnseatedDatagram || servicing == nullptr) {
        return 0;
    }
    if (host->receivedDataLength < sizeof(ENetProtocolHeader)) {
        return 0;
    }
    const auto* header = reinterpret_cast<const ENetProtocolHeader*>(host->receivedData);
    const std::size_t slot =
        ENET_NET_TO_HOST_16(header->peerID) &
        ~static_cast<std::uint16_t>(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    ENetPeer* peer = slot < host->peerCount ? &host->peers[slot] : nullptr;
    const bool fromPeer = peer != nullptr && peer->address.host == host->receivedAddress.host &&
                          peer->address.port == host->receivedAddress.port;
    const auto* side = fromPeer ? static_cast<const Side*>(peer->data) : nullptr;
    if (side != nullptr && Switchboard::Seated(*side)) {
        return 0;
    }
    if (side != nullptr && std::find(servicing->oversized_.begin(), servicing->oversized_.end(), peer) ==
                               servicing->oversized_.end()) {
        servicing->oversized_.push_back(peer);
    }
    return 1;
}

void EnetRelay::OnConnect(ENetPeer* peer, std::int64_t nowMs) {
    handshakes_.erase(peer);
    auto* side = new Side(*this, peer);
    peer->data = side;
    ++connected_;
    board_.Connected(*side, nowMs);
    if (connected_ > options_.maxPeers) {
        board_.Refuse(*side, PeerRefusal::RelayFull, nowMs, DropReason::Full);
    }
}

void EnetRelay::OnReceive(const ENetEvent& event, std::int64_t nowMs) {
    auto* side = static_cast<Side*>(event.peer->data);
    if (side != nullptr && event.channelID < kChannelCount) {
        board_.Received(*side, static_cast<RelayChannel>(event.channelID),
                        (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0,
                        {event.packet->data, event.packet->dataLength}, nowMs);
    }
    enet_packet_destroy(event.packet);
}

void EnetRelay::OnDisconnect(ENetPeer* peer, std::int64_t nowMs) {
    auto* side = static_cast<Side*>(peer->data);
    if (side == nullptr) {
        return;
    }
    board_.Disconnected(*side, nowMs);
    --connected_;
    delete side;
    peer->data = nullptr;
}

void EnetRelay::DropHalfOpenPeers(std::int64_t nowMs) {
    std::uint64_t dropped = 0;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer& peer = host_->peers[i];
        if (peer.data != nullptr || !HandshakeUnderWay(peer)) {
            handshakes_.erase(&peer);
            continue;
        }
        Handshake& handshake = handshakes_[&peer];
        if (handshake.connectId != peer.connectID || handshake.sinceMs == 0) {
            handshake = {peer.connectID, nowMs};
            continue;
        }
        if (nowMs - handshake.sinceMs >= options_.handshakeTimeoutMs) {
            enet_peer_reset(&peer);
            handshakes_.erase(&peer);
            ++dropped;
        }
    }
    halfOpenDropped_ += dropped;
    if (halfOpenDropped_ > 0 && halfOpen_.Pass(nowMs)) {
        ServiceLog().Warning("handshakes_dropped", {{"connects", std::exchange(halfOpenDropped_, 0)}});
    }
}

std::size_t EnetRelay::DisconnectAll(std::chrono::milliseconds wait) {
    const auto stillOpen = [this] {
        std::size_t open = 0;
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            open += host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED ? 1 : 0;
        }
        return open;
    };
    const std::size_t told = stillOpen();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_disconnect(&host_->peers[i], static_cast<std::uint32_t>(DropReason::Stopping));
        }
    }
    // Each peer acknowledges its disconnect; until then ENet resends it.
    const std::int64_t deadline = WallClockMs() + wait.count();
    while (stillOpen() > 0 && WallClockMs() < deadline) {
        ENetEvent event;
        if (enet_host_service(host_, &event, 5) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                OnDisconnect(event.peer, WallClockMs());
            }
        }
    }
    enet_host_flush(host_);
    return told;
}

}  // namespace sixdice::services
