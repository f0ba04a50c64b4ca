#pragma once

#include "relay/RelayEvents.h"
#include "relay/RelayPeer.h"
#include "relay/RelayRegistry.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace sixdice::services {

struct SwitchboardOptions {
    std::int64_t bytesPerSecond = 256 * 1024;  // a peer's budget; a second's worth may come at once
    std::int64_t tokenWaitMs = 5000;           // a peer that presents no token within this is dropped
};

// Seats the peers of both ways in on their matches and carries each match's bytes from one side to the
// other without reading them. Runs on the relay's one thread; the registry is shared with HTTP.
class Switchboard {
public:
    // Longer first messages are no token: the ways in refuse them before reading them whole.
    static constexpr std::size_t MAX_TOKEN_BYTES = 64;

    Switchboard(RelayRegistry& registry, SwitchboardOptions options);

    // Every peer that arrives is told of once, and of its leaving once, also after it was dropped.
    void Connected(RelayPeer& peer, std::int64_t nowMs);
    void Disconnected(RelayPeer& peer, std::int64_t nowMs);
    // What a peer sends: first its token (reliable, on the control channel), then its side's game data.
    void Received(RelayPeer& peer, RelayChannel channel, bool reliable, std::span<const std::uint8_t> bytes,
                  std::int64_t nowMs);
    // Whether the peer has presented a good token.
    static bool Seated(const RelayPeer& peer) { return peer.bound_; }
    // Lets a peer go that broke the way in's rules before presenting its token; nothing once dropped.
    void Refuse(RelayPeer& peer, PeerRefusal why, std::int64_t nowMs,
                DropReason reason = DropReason::Refused);

    // Drops peers that presented no token in time, lets go of expired and destroyed matches.
    void Housekeeping(std::int64_t nowMs);

private:
    void Bind(RelayPeer& peer, const RelayClaim& claim);
    // Lets a seated peer go and tells the other side.
    void Unbind(RelayPeer& peer, std::int64_t nowMs);
    void DropMatch(std::uint64_t networkId);
    bool Spend(RelayPeer& peer, std::size_t bytes, std::int64_t nowMs);

    RelayRegistry& registry_;
    const SwitchboardOptions options_;
    std::unordered_set<RelayPeer*> waiting_;  // connected, no token yet
    std::unordered_map<std::uint64_t, std::array<RelayPeer*, 2>> sides_;
};

}  // namespace sixdice::services
