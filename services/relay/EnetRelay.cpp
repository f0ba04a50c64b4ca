/*
 * Pairs the two sides of a match over one ENet host and passes their packets across. A peer starts
 * unbound, with a PeerState hung on its ENet data pointer; its first packet has to be a token the
 * registry accepts, which binds it to a match and a side in sides_. Later packets go to the peer
 * on the opposite side, within a byte budget. Run pumps the events and a periodic housekeeping
 * pass; DisconnectAll pumps the same host, so it has to wait until Run has returned.
 */
#include "relay/EnetRelay.h"

#include "http/WallClock.h"
#include "ops/EventLog.h"
#include "relay/RelayEvents.h"

#include <enet/enet.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace sixdice::services {

namespace {

constexpr std::uint8_t kChannelCount = 3;
constexpr std::uint8_t kControlChannel = 2;
constexpr std::uint32_t kRefusedNoToken = 1;
constexpr std::uint32_t kCutOffOverBudget = 2;
constexpr std::uint32_t kRelayStopping = 3;
constexpr std::int64_t kHousekeepingMs = 100;

void SendControl(ENetPeer* peer, std::string_view json) {
    ENetPacket* packet = enet_packet_create(json.data(), json.size(), ENET_PACKET_FLAG_RELIABLE);
    // enet_peer_send takes the packet over only when it succeeds; on failure it is still ours to
    // destroy.
    if (enet_peer_send(peer, kControlChannel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

std::string PeerAddress(const ENetPeer* peer) {
    char host[64] = "?";
    enet_address_get_host_ip(&peer->address, host, sizeof host);
    return std::string(host) + ':' + std::to_string(peer->address.port);
}

}  // namespace

// What the relay knows of one connected peer, owned through ENetPeer::data until the disconnect
// event or the relay's destructor. `refused` is the end state: it is set when a disconnect is
// started, so that packets still arriving are thrown away.
struct EnetRelay::PeerState {
    std::int64_t connectedMs = 0;
    bool bound = false;
    bool refused = false;
    RelayClaim claim;
    double budget = 0;
    std::int64_t refilledMs = 0;
};

EnetRelay::EnetRelay(RelayRegistry& registry, EnetRelayOptions options)
    : registry_(registry), options_(std::move(options)) {
    static std::once_flag initialized;
    // A throw leaves the once_flag unset, so the next relay made tries again.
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
    // ENet makes no host for more peers than its protocol can number, so a greater maxPeers is cut
    // to that limit. The two zeros leave ENet's own bandwidth unlimited; OnReceive keeps a budget
    // per peer instead.
    host_ =
        enet_host_create(&address, std::min<std::size_t>(options_.maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID),
                         kChannelCount, 0, 0);
    if (host_ == nullptr) {
        throw std::runtime_error("cannot bind ENet to " + options_.host + ':' +
                                 std::to_string(options_.port));
    }
}

EnetRelay::~EnetRelay() {
    // Frees the states of peers whose disconnect event never came; delete ignores the null of an
    // unused slot. This has to precede enet_host_destroy, which frees the peers themselves.
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        delete static_cast<PeerState*>(host_->peers[i].data);
        host_->peers[i].data = nullptr;
    }
    enet_host_destroy(host_);
}

std::uint16_t EnetRelay::Port() const {
    return host_->address.port;
}

void EnetRelay::Run(const std::atomic<bool>& stop) {
    std::int64_t lastHousekeeping = WallClockMs();
    while (!stop.load()) {
        ENetEvent event;
        // Waits up to 5 ms for traffic, so an idle relay still looks at `stop` often. The inner
        // loop then takes the events already queued without waiting again.
        int got = enet_host_service(host_, &event, 5);
        while (got > 0) {
            const std::int64_t now = WallClockMs();
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer, now);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    OnReceive(event.peer, event.channelID, event.packet, now);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    OnDisconnect(event.peer, now);
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
            got = enet_host_check_events(host_, &event);
        }
        if (got < 0) {
            // A lasting failure would come round on every turn of the loop, so a line is written
            // only when the throttle lets it pass.
            if (const auto held = serviceFailures_.Pass(WallClockMs())) {
                ServiceLog().Error("enet_service_failed", {{"heldBack", *held}});
            }
        }
        // Sends what the handlers have just queued now, not at the next service call.
        enet_host_flush(host_);
        const std::int64_t now = WallClockMs();
        if (now - lastHousekeeping >= kHousekeepingMs) {
            Housekeeping(now);
            lastHousekeeping = now;
        }
    }
}

void EnetRelay::OnConnect(ENetPeer* peer, std::int64_t nowMs) {
    auto* state = new PeerState;
    state->connectedMs = nowMs;
    state->refilledMs = nowMs;
    state->budget = static_cast<double>(options_.bytesPerSecond);
    peer->data = state;
}

void EnetRelay::Refuse(ENetPeer* peer, PeerState& state, PeerRefusal why) {
    RelayStats().Refused(why, PeerAddress(peer));
    state.refused = true;
    enet_peer_disconnect(peer, kRefusedNoToken);
}

void EnetRelay::Bind(ENetPeer* peer, PeerState& state, const RelayClaim& claim) {
    state.bound = true;
    state.claim = claim;
    auto& sides = sides_[claim.networkId];
    sides[static_cast<std::size_t>(claim.side)] = peer;
    RelayStats().Joined(claim.networkId, claim.side, PeerAddress(peer));
    SendControl(peer, claim.side == RelaySide::Host ? R"({"relay":"joined","role":"host"})"
                                                    : R"({"relay":"joined","role":"client"})");
    // True once the second side is seated, so both hear of each other together. If one side leaves
    // and its seat is taken again, both are told again.
    if (sides[0] != nullptr && sides[1] != nullptr) {
        SendControl(sides[0], R"({"relay":"peerConnected"})");
        SendControl(sides[1], R"({"relay":"peerConnected"})");
    }
}

void EnetRelay::Unbind(PeerState& state, std::int64_t nowMs) {
    if (!state.bound) {
        return;
    }
    // Clearing `bound` makes a second call do nothing: a peer cut off over its budget is unbound
    // at once, and its disconnect event calls here again.
    state.bound = false;
    RelayStats().Left(state.claim.networkId, state.claim.side);
    const auto found = sides_.find(state.claim.networkId);
    if (found != sides_.end()) {
        auto& sides = found->second;
        sides[static_cast<std::size_t>(state.claim.side)] = nullptr;
        ENetPeer* other = sides[1 - static_cast<std::size_t>(state.claim.side)];
        if (other != nullptr) {
            SendControl(other, R"({"relay":"peerDisconnected"})");
        } else {
            sides_.erase(found);
        }
    }
    registry_.Left(state.claim, nowMs);
}

void EnetRelay::OnReceive(ENetPeer* peer, std::uint8_t channel, ENetPacket* packet, std::int64_t nowMs) {
    auto* state = static_cast<PeerState*>(peer->data);
    if (state == nullptr || state->refused) {
        enet_packet_destroy(packet);
        return;
    }
    if (!state->bound) {
        // A token has to come reliably on the control channel; anything else is refused without
        // asking the registry. One wrong packet ends the connection.
        const bool tokenShaped =
            channel == kControlChannel && (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        const std::string token(reinterpret_cast<const char*>(packet->data), packet->dataLength);
        enet_packet_destroy(packet);
        const auto claim = tokenShaped ? registry_.Claim(token) : std::nullopt;
        if (!claim) {
            Refuse(peer, *state, tokenShaped ? PeerRefusal::UnknownToken : PeerRefusal::NotAToken);
            return;
        }
        Bind(peer, *state, *claim);
        return;
    }
    const double rate = static_cast<double>(options_.bytesPerSecond);
    // Refills for the time since the last packet, then charges this one. At the default 262144
    // bytes a second, an empty budget gains 131072 in 500 ms, and a 1000-byte packet leaves
    // 130072. The min stops a quiet peer from saving up more than one second's worth.
    state->budget =
        std::min(rate, state->budget + rate * static_cast<double>(nowMs - state->refilledMs) / 1000.0);
    state->refilledMs = nowMs;
    state->budget -= static_cast<double>(packet->dataLength);
    if (state->budget < 0) {
        enet_packet_destroy(packet);
        RelayStats().Refused(PeerRefusal::OverBudget, PeerAddress(peer), state->claim.networkId);
        // Unbound before the disconnect, so the other side and the registry hear of it now and not
        // when the peer acknowledges.
        Unbind(*state, nowMs);
        state->refused = true;
        enet_peer_disconnect(peer, kCutOffOverBudget);
        return;
    }
    const auto found = sides_.find(state->claim.networkId);
    ENetPeer* other =
        found == sides_.end() ? nullptr : found->second[1 - static_cast<std::size_t>(state->claim.side)];
    const std::size_t bytes = packet->dataLength;
    // The control channel is the relay's own: a bound peer's packets there cost budget but are not
    // passed on. Those, packets with nobody on the other side, and packets ENet would not take are
    // destroyed below.
    if (channel != kControlChannel && other != nullptr && enet_peer_send(other, channel, packet) == 0) {
        RelayStats().Forwarded(bytes);
        return;  // ENet owns the packet now and sends it on as it came
    }
    enet_packet_destroy(packet);
}

void EnetRelay::OnDisconnect(ENetPeer* peer, std::int64_t nowMs) {
    auto* state = static_cast<PeerState*>(peer->data);
    if (state == nullptr) {
        return;
    }
    Unbind(*state, nowMs);
    delete state;
    peer->data = nullptr;
}

void EnetRelay::DropMatch(std::uint64_t networkId) {
    const auto found = sides_.find(networkId);
    if (found == sides_.end()) {
        return;
    }
    for (ENetPeer* peer : found->second) {
        if (peer != nullptr) {
            // No Unbind here: with `bound` cleared, the later disconnect event frees the state but
            // neither tells the other side nor reports Left to the registry.
            auto* state = static_cast<PeerState*>(peer->data);
            state->bound = false;
            state->refused = true;
            enet_peer_disconnect(peer, 0);
        }
    }
    sides_.erase(found);
}

void EnetRelay::Housekeeping(std::int64_t nowMs) {
    RelayStats().PeersConnected(host_->connectedPeers);
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer& peer = host_->peers[i];
        auto* state = static_cast<PeerState*>(peer.data);
        // With the default wait of 5000 ms and a pass about every 100 ms, a silent peer is refused
        // some 5.0 to 5.1 s after it connected.
        if (peer.state == ENET_PEER_STATE_CONNECTED && state != nullptr && !state->bound && !state->refused &&
            nowMs - state->connectedMs > options_.tokenWaitMs) {
            Refuse(&peer, *state, PeerRefusal::NoTokenInTime);
        }
    }
    for (const std::uint64_t networkId : registry_.Expire(nowMs)) {
        RelayStats().Expired(networkId);
        DropMatch(networkId);
    }
    for (const std::uint64_t networkId : registry_.TakeDestroyed()) {
        DropMatch(networkId);
    }
}

}  // namespace sixdice::services

namespace sixdice::services {

std::size_t EnetRelay::DisconnectAll(std::chrono::milliseconds wait) {
    const auto stillOpen = [this] {
        std::size_t open = 0;
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            open += host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED ? 1 : 0;
        }
        return open;
    };
    // Counted before the disconnects, because slots empty while the loop below runs.
    const std::size_t told = stillOpen();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_disconnect(&host_->peers[i], kRelayStopping);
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
