#include "relay/Switchboard.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace sixdice::services {

namespace {

constexpr const char* kJoinedAsHost = R"({"relay":"joined","role":"host"})";
constexpr const char* kJoinedAsClient = R"({"relay":"joined","role":"client"})";
constexpr const char* kPeerConnected = R"({"relay":"peerConnected"})";
constexpr const char* kPeerDisconnected = R"({"relay":"peerDisconnected"})";

std::string MoreLikeIt(std::uint64_t count, const char* what) {
    return count > 1 ? " (" + std::to_string(count - 1) + " more " + what + " since the last line)" : "";
}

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
    Unbind(peer, nowMs);
}

void Switchboard::Refuse(RelayPeer& peer, const char* why, std::int64_t nowMs, DropReason reason) {
    if (peer.dropped_) {
        return;
    }
    waiting_.erase(&peer);
    Unbind(peer, nowMs);
    peer.dropped_ = true;
    if (const std::uint64_t count = refusals_.Count(nowMs)) {
        std::cout << "sixdice-relay: refused peer " << peer.Address() << ": " << why
                  << MoreLikeIt(count, "refused") << std::endl;
    }
    peer.Drop(reason);
}

bool Switchboard::Spend(RelayPeer& peer, std::size_t bytes, std::int64_t nowMs) {
    const double rate = static_cast<double>(options_.bytesPerSecond);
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
        const bool tokenShaped =
            channel == RelayChannel::Control && reliable && bytes.size() <= MAX_TOKEN_BYTES;
        const std::string token(bytes.begin(), bytes.end());
        const auto claim = tokenShaped ? registry_.Claim(token) : std::nullopt;
        if (!claim) {
            Refuse(peer, tokenShaped ? "unknown or used token" : "first packet was not a token", nowMs);
            return;
        }
        waiting_.erase(&peer);
        Bind(peer, *claim);
        return;
    }
    if (!Spend(peer, bytes.size(), nowMs)) {
        if (const std::uint64_t count = cutOffs_.Count(nowMs)) {
            std::cout << "sixdice-relay: cut off peer " << peer.Address() << " of match "
                      << peer.claim_.networkId << ": over its byte budget" << MoreLikeIt(count, "cut off")
                      << std::endl;
        }
        Unbind(peer, nowMs);
        peer.dropped_ = true;
        peer.Drop(DropReason::OverBudget);
        return;
    }
    if (channel == RelayChannel::Control) {
        return;
    }
    const auto found = sides_.find(peer.claim_.networkId);
    RelayPeer* other =
        found == sides_.end() ? nullptr : found->second[1 - static_cast<std::size_t>(peer.claim_.side)];
    if (other != nullptr) {
        other->SendGame(channel, bytes);
    }
}

void Switchboard::Bind(RelayPeer& peer, const RelayClaim& claim) {
    peer.bound_ = true;
    peer.claim_ = claim;
    auto& sides = sides_[claim.networkId];
    sides[static_cast<std::size_t>(claim.side)] = &peer;
    peer.SendControl(claim.side == RelaySide::Host ? kJoinedAsHost : kJoinedAsClient);
    if (sides[0] != nullptr && sides[1] != nullptr) {
        sides[0]->SendControl(kPeerConnected);
        sides[1]->SendControl(kPeerConnected);
    }
}

void Switchboard::Unbind(RelayPeer& peer, std::int64_t nowMs) {
    if (!peer.bound_) {
        return;
    }
    peer.bound_ = false;
    const auto found = sides_.find(peer.claim_.networkId);
    if (found != sides_.end()) {
        auto& sides = found->second;
        sides[static_cast<std::size_t>(peer.claim_.side)] = nullptr;
        RelayPeer* other = sides[1 - static_cast<std::size_t>(peer.claim_.side)];
        if (other != nullptr) {
            other->SendControl(kPeerDisconnected);
        } else {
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
    std::vector<RelayPeer*> late;
    for (RelayPeer* peer : waiting_) {
        if (nowMs - peer->connectedMs_ > options_.tokenWaitMs) {
            late.push_back(peer);
        }
    }
    for (RelayPeer* peer : late) {
        Refuse(*peer, "no token in time", nowMs);
    }
    if (const std::uint64_t count = refusals_.Due(nowMs)) {
        std::cout << "sixdice-relay: refused " << count << " more peers since the last line" << std::endl;
    }
    if (const std::uint64_t count = cutOffs_.Due(nowMs)) {
        std::cout << "sixdice-relay: cut off " << count << " more peers since the last line" << std::endl;
    }
    for (const std::uint64_t networkId : registry_.Expire(nowMs)) {
        std::cout << "sixdice-relay: match " << networkId << " expired" << std::endl;
        DropMatch(networkId);
    }
    for (const std::uint64_t networkId : registry_.TakeDestroyed()) {
        DropMatch(networkId);
    }
}

}  // namespace sixdice::services
