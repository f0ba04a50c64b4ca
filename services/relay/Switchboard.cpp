/*
 * Pairs the two peers of a match and passes game bytes between them. A peer waits after Connected
 * until its first message is claimed as a token, which binds it to a side; after that, its data is
 * charged to a byte budget and sent to the other side if one is seated. Refusal, disconnection and
 * Housekeeping undo this, using the bound and dropped flags on the peer so that each step happens
 * once. The maps hold bare pointers without a lock, so all calls belong on one thread and
 * Disconnected must come before a peer is destroyed.
 */
#include "relay/Switchboard.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sixdice::services {

namespace {

constexpr const char* kJoinedAsHost = R"({"relay":"joined","role":"host"})";
constexpr const char* kJoinedAsClient = R"({"relay":"joined","role":"client"})";
constexpr const char* kPeerConnected = R"({"relay":"peerConnected"})";
constexpr const char* kPeerDisconnected = R"({"relay":"peerDisconnected"})";

}  // namespace

Switchboard::Switchboard(RelayRegistry& registry, SwitchboardOptions options)
    : registry_(registry), options_(options) {}

void Switchboard::Connected(RelayPeer& peer, std::int64_t nowMs) {
    peer.connectedMs_ = nowMs;
    peer.refilledMs_ = nowMs;
    peer.budget_ = static_cast<double>(options_.bytesPerSecond);
    waiting_.insert(&peer);
}

void Switchboard::Disconnected(RelayPeer& peer, std::int64_t nowMs) {
    waiting_.erase(&peer);
    // Does nothing for a peer already unbound by a refusal or a dropped match, so its leaving is
    // not counted twice.
    Unbind(peer, nowMs);
}

void Switchboard::Refuse(RelayPeer& peer, PeerRefusal why, std::int64_t nowMs, DropReason reason) {
    if (peer.dropped_) {
        return;
    }
    waiting_.erase(&peer);
    Unbind(peer, nowMs);
    // Set before Drop, so that data or refusals arriving afterwards are ignored.
    peer.dropped_ = true;
    RelayStats().Refused(why, peer.Address());
    peer.Drop(reason);
}

bool Switchboard::Spend(RelayPeer& peer, std::size_t bytes, std::int64_t nowMs) {
    const double rate = static_cast<double>(options_.bytesPerSecond);
    // At the default rate of 262144 bytes a second, 500 ms give back 131072, never beyond one
    // second's worth. The budget may go below zero, which is what makes the result false.
    peer.budget_ =
        std::min(rate, peer.budget_ + rate * static_cast<double>(nowMs - peer.refilledMs_) / 1000.0);
    peer.refilledMs_ = nowMs;
    peer.budget_ -= static_cast<double>(bytes);
    return peer.budget_ >= 0;
}

void Switchboard::Received(RelayPeer& peer, RelayChannel channel, bool reliable,
                           std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
    if (peer.dropped_) {
        return;
    }
    if (!peer.bound_) {
        // A reliable control message of up to 64 bytes is looked up in the registry; anything else
        // is refused without a lookup.
        const bool tokenShaped =
            channel == RelayChannel::Control && reliable && bytes.size() <= MAX_TOKEN_BYTES;
        const std::string token(bytes.begin(), bytes.end());
        const auto claim = tokenShaped ? registry_.Claim(token) : std::nullopt;
        if (!claim) {
            Refuse(peer, tokenShaped ? PeerRefusal::UnknownToken : PeerRefusal::NotAToken, nowMs);
            return;
        }
        waiting_.erase(&peer);
        Bind(peer, *claim);
        return;
    }
    if (!Spend(peer, bytes.size(), nowMs)) {
        // Reported here rather than through Refuse, which does not pass the network id on.
        RelayStats().Refused(PeerRefusal::OverBudget, peer.Address(), peer.claim_.networkId);
        Unbind(peer, nowMs);
        peer.dropped_ = true;
        peer.Drop(DropReason::OverBudget);
        return;
    }
    // Control bytes from a seated peer count against its budget but are never forwarded.
    if (channel == RelayChannel::Control) {
        return;
    }
    const auto found = sides_.find(peer.claim_.networkId);
    // Sides are 0 and 1, so 1 minus the peer's own side gives the other. Without a seated partner
    // the bytes are discarded, not queued.
    RelayPeer* other =
        found == sides_.end() ? nullptr : found->second[1 - static_cast<std::size_t>(peer.claim_.side)];
    if (other != nullptr) {
        other->SendGame(channel, bytes);
        RelayStats().Forwarded(bytes.size());
    }
}

void Switchboard::Bind(RelayPeer& peer, const RelayClaim& claim) {
    peer.bound_ = true;
    peer.claim_ = claim;
    auto& sides = sides_[claim.networkId];
    sides[static_cast<std::size_t>(claim.side)] = &peer;
    RelayStats().Joined(claim.networkId, claim.side, peer.Address());
    peer.SendControl(claim.side == RelaySide::Host ? kJoinedAsHost : kJoinedAsClient);
    // Runs after the joined message, so the newcomer learns its role before it hears of its
    // partner.
    if (sides[0] != nullptr && sides[1] != nullptr) {
        sides[0]->SendControl(kPeerConnected);
        sides[1]->SendControl(kPeerConnected);
    }
}

void Switchboard::Unbind(RelayPeer& peer, std::int64_t nowMs) {
    if (!peer.bound_) {
        return;
    }
    // Cleared first, which makes a second call return at once.
    peer.bound_ = false;
    RelayStats().Left(peer.claim_.networkId, peer.claim_.side);
    const auto found = sides_.find(peer.claim_.networkId);
    if (found != sides_.end()) {
        auto& sides = found->second;
        sides[static_cast<std::size_t>(peer.claim_.side)] = nullptr;
        RelayPeer* other = sides[1 - static_cast<std::size_t>(peer.claim_.side)];
        if (other != nullptr) {
            other->SendControl(kPeerDisconnected);
        } else {
            // An entry lives only while at least one side is seated.
            sides_.erase(found);
        }
    }
    registry_.Left(peer.claim_, nowMs);
}

void Switchboard::DropMatch(std::uint64_t networkId) {
    const auto found = sides_.find(networkId);
    if (found == sides_.end()) {
        return;
    }
    // Copied and erased before any Drop call, so a leaving reported from within Drop finds neither
    // a bound peer nor an entry. The registry needs no Left, having already forgotten the match.
    const std::array<RelayPeer*, 2> sides = found->second;
    sides_.erase(found);
    for (RelayPeer* peer : sides) {
        if (peer != nullptr) {
            peer->bound_ = false;
            peer->dropped_ = true;
            peer->Drop(DropReason::Closed);
        }
    }
}

void Switchboard::Housekeeping(std::int64_t nowMs) {
    // Collected first because Refuse erases from waiting_, which would break the loop over it.
    // With the default wait, a peer is late after more than 5000 ms.
    std::vector<RelayPeer*> late;
    for (RelayPeer* peer : waiting_) {
        if (nowMs - peer->connectedMs_ > options_.tokenWaitMs) {
            late.push_back(peer);
        }
    }
    for (RelayPeer* peer : late) {
        Refuse(*peer, PeerRefusal::NoTokenInTime, nowMs);
    }
    for (const std::uint64_t networkId : registry_.Expire(nowMs)) {
        RelayStats().Expired(networkId);
        DropMatch(networkId);
    }
    // Matches destroyed over HTTP may still have seated peers, who stay connected until this pass
    // drops them.
    for (const std::uint64_t networkId : registry_.TakeDestroyed()) {
        DropMatch(networkId);
    }
}

}  // namespace sixdice::services
