#pragma once

#include "ops/EventLog.h"
#include "relay/RelayEvents.h"
#include "relay/RelayRegistry.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace sixdice::services {

struct EnetRelayOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port
    std::size_t maxPeers = 4000;
    std::int64_t bytesPerSecond = 256 * 1024;  // a peer's budget; a second's worth may come at once
    std::int64_t tokenWaitMs = 5000;           // a peer that presents no token within this is dropped
};

// Carries each match's packets between its host and its client, byte for byte, without reading them.
class EnetRelay {
public:
    // Throws std::runtime_error when the endpoint cannot be bound.
    EnetRelay(RelayRegistry& registry, EnetRelayOptions options);
    ~EnetRelay();
    EnetRelay(const EnetRelay&) = delete;
    EnetRelay& operator=(const EnetRelay&) = delete;

    std::uint16_t Port() const;
    // Serves until `stop` is set.
    void Run(const std::atomic<bool>& stop);
    // After Run: tells every peer the relay is going (disconnect with data 3), so none waits for a time-out,
    // and waits up to `wait` for their acknowledgements; returns how many were told.
    std::size_t DisconnectAll(std::chrono::milliseconds wait);

private:
    struct PeerState;

    void OnConnect(_ENetPeer* peer, std::int64_t nowMs);
    void OnReceive(_ENetPeer* peer, std::uint8_t channel, _ENetPacket* packet, std::int64_t nowMs);
    void OnDisconnect(_ENetPeer* peer, std::int64_t nowMs);
    void Bind(_ENetPeer* peer, PeerState& state, const RelayClaim& claim);
    // Lets a bound peer go and tells the other side.
    void Unbind(PeerState& state, std::int64_t nowMs);
    void Refuse(_ENetPeer* peer, PeerState& state, PeerRefusal why);
    void Housekeeping(std::int64_t nowMs);
    void DropMatch(std::uint64_t networkId);

    RelayRegistry& registry_;
    const EnetRelayOptions options_;
    _ENetHost* host_ = nullptr;
    std::unordered_map<std::uint64_t, std::array<_ENetPeer*, 2>> sides_;
    LogThrottle serviceFailures_;
};

}  // namespace sixdice::services
