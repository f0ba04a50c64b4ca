/*
 * Sits between the session and a single ENet link, so that the relay itself never shows up as a
 * peer. Poll reads that link, answers its opening with the token, lets control messages set
 * whether the other side is present, and queues what the session should see in events_. relay_ is
 * the link and other_ the peer behind it; packets pass in either direction only while both are
 * set. Listen and Connect differ in the hosting_ flag, which decides how peer ids are given out
 * and what Disconnect closes.
 */
#include "platform/netfw/RelayTransport.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace sixdice {

namespace {

EnetSettings WithControlChannel(EnetSettings settings) {
    // Overrides whatever count the caller set, since the token and the relay's messages need a
    // channel beside the session's two.
    settings.channelCount = 3;
    return settings;
}

}  // namespace

RelayTransport::RelayTransport(std::string token, EnetSettings settings)
    : token_(std::move(token)), enet_(WithControlChannel(std::move(settings))) {}

bool RelayTransport::Listen(const std::string& address, std::uint16_t port, std::uint32_t) {
    hosting_ = true;
    return Open(address, port).has_value();
}

std::optional<PeerId> RelayTransport::Connect(const std::string& address, std::uint16_t port) {
    hosting_ = false;
    if (!Open(address, port)) {
        return std::nullopt;
    }
    // The session knows its one peer from here on; it becomes usable when the host is there.
    other_.reset();
    // Fixed here because the caller gets the id before the host has arrived; OtherSideArrived
    // later reports the same id.
    lastOther_ = 1;
    return lastOther_;
}

std::optional<PeerId> RelayTransport::Open(const std::string& address, std::uint16_t port) {
    // One link at a time: a second Listen or Connect fails until the first link is lost,
    // disconnected or shut down.
    if (relay_) {
        return std::nullopt;
    }
    relay_ = enet_.Connect(address, port);
    if (!relay_) {
        Log::Error("Cannot reach the relay at " + address + ":" + std::to_string(port));
    }
    return relay_;
}

void RelayTransport::Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) {
    // Packets for a peer that has left, or has not arrived yet, are dropped silently. Control is
    // refused so that session data cannot reach the relay as a control message.
    if (relay_ && other_ == peer && channel != Channel::Control) {
        enet_.Send(*relay_, packet, channel);
    }
}

void RelayTransport::Disconnect(PeerId peer) {
    if (other_ != peer) {
        return;
    }
    // A host keeps its link, so a later peerConnected can bring in a new peer.
    if (!hosting_ && relay_) {
        enet_.Disconnect(*relay_);
        relay_.reset();
        joined_ = false;
    }
    OtherSideLeft();
}

void RelayTransport::OtherSideArrived() {
    if (other_) {
        return;
    }
    // A host counts up, so a side that leaves as peer 1 returns as peer 2 and stale ids no longer
    // match. A client keeps the id Connect returned.
    other_ = hosting_ ? ++lastOther_ : lastOther_;
    events_.push_back({TransportEvent::Kind::Connected, *other_, Channel::Reliable, {}});
}

void RelayTransport::OtherSideLeft() {
    if (!other_) {
        return;
    }
    // Queued before the reset, which clears the id the event carries.
    events_.push_back({TransportEvent::Kind::Disconnected, *other_, Channel::Reliable, {}});
    other_.reset();
}

void RelayTransport::HandleControl(const std::vector<std::uint8_t>& bytes) {
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object,
    // so kind stays empty and the message is only logged.
    const nlohmann::json message = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    const std::string kind = message.is_object() && message.contains("relay") && message["relay"].is_string()
                                 ? message["relay"].get<std::string>()
                                 : std::string();
    if (kind == "joined") {
        joined_ = true;
        Log::Info("Joined the relay match as " + message.value("role", std::string("?")));
    } else if (kind == "peerConnected") {
        OtherSideArrived();
    } else if (kind == "peerDisconnected") {
        OtherSideLeft();
    } else {
        Log::Error("Ignored a relay control message that is not one of the relay's");
    }
}

bool RelayTransport::Poll(TransportEvent& event) {
    TransportEvent inner;
    // Stops at the first queued event, but keeps reading past link events that produce none, such
    // as a "joined" message.
    while (events_.empty() && relay_ && enet_.Poll(inner)) {
        if (inner.peer != *relay_) {
            continue;
        }
        switch (inner.kind) {
            case TransportEvent::Kind::Connected: {
                const auto* token = reinterpret_cast<const std::uint8_t*>(token_.data());
                enet_.Send(*relay_, {token, token_.size()}, Channel::Control);
                break;
            }
            case TransportEvent::Kind::Disconnected:
                Log::Error(joined_ ? "Lost the link to the relay"
                                   : "The relay refused this side of the match");
                relay_.reset();
                joined_ = false;
                if (!hosting_ && !other_) {
                    // A client that never met the host still has to hear that its attempt failed.
                    other_ = lastOther_;
                }
                // Does nothing on a host with no peer, so losing the relay then is only logged.
                OtherSideLeft();
                break;
            case TransportEvent::Kind::Data:
                if (inner.channel == Channel::Control) {
                    HandleControl(inner.bytes);
                } else if (other_) {
                    // ENet names the relay as sender; the session knows only the other side's id.
                    inner.peer = *other_;
                    events_.push_back(std::move(inner));
                }
                break;
        }
    }
    if (events_.empty()) {
        return false;
    }
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

void RelayTransport::Flush() {
    enet_.Flush();
}

void RelayTransport::Shutdown() {
    enet_.Shutdown();
    relay_.reset();
    joined_ = false;
    other_.reset();
    events_.clear();
}

}  // namespace sixdice
