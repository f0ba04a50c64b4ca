/*
 * Carries a two-sided session over a single link to the relay. Once the link connects, the token
 * goes out on the control channel; the relay's JSON replies on that channel then drive whether the
 * other side counts as present. Presence changes and session data become events in one queue,
 * which Poll fills from the link and hands out in order. Listen or Connect must open the link
 * first, and Send drops packets until the other side has arrived.
 */
#include "platform/netfw/RelayTransport.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/netfw/EnetRelayLink.h"
#include "platform/netfw/FallbackRelayLink.h"
#include "platform/netfw/WebSocketRelayTransport.h"

namespace sixdice {

RelayTransport::RelayTransport(std::string token, EnetSettings settings)
    : RelayTransport(std::move(token), std::make_unique<EnetRelayLink>(std::move(settings))) {}

RelayTransport::RelayTransport(std::string token, std::unique_ptr<RelayLink> link)
    : token_(std::move(token)), link_(std::move(link)) {}

bool RelayTransport::Listen(const std::string& address, std::uint16_t port, std::uint32_t) {
    hosting_ = true;
    return Open(address, port);
}

std::optional<PeerId> RelayTransport::Connect(const std::string& address, std::uint16_t port) {
    hosting_ = false;
    if (!Open(address, port)) {
        return std::nullopt;
    }
    // The session knows its one peer from here on; it becomes usable when the host is there.
    other_.reset();
    lastOther_ = 1;
    return lastOther_;
}

bool RelayTransport::Open(const std::string& address, std::uint16_t port) {
    if (linked_) {
        return false;
    }
    // True only means the attempt has begun. Reaching the relay, being refused or losing it shows
    // up later as link events in Poll.
    linked_ = link_->Open(address, port);
    if (!linked_) {
        Log::Error("Cannot reach the relay at " + address + ":" + std::to_string(port) + " over " +
                   link_->Name());
    }
    return linked_;
}

void RelayTransport::Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) {
    // An empty other_ equals no id, so packets sent before the other side arrives, or to an id it
    // no longer has, are dropped silently. The control channel is kept for talking to the relay
    // itself.
    if (linked_ && other_ == peer && channel != Channel::Control) {
        link_->Send(packet, channel);
    }
}

void RelayTransport::Disconnect(PeerId peer) {
    if (other_ != peer) {
        return;
    }
    // A host keeps its link so that the other side can arrive again. A client closes it, and
    // clearing linked_ lets a later Open succeed.
    if (!hosting_ && linked_) {
        link_->Close();
        linked_ = false;
        joined_ = false;
    }
    OtherSideLeft();
}

void RelayTransport::OtherSideArrived() {
    // A repeated arrival changes nothing, so the session sees one Connected per stay.
    if (other_) {
        return;
    }
    // A host gives out 1 for the first arrival and 2 after a return, so a stale id no longer
    // matches. A client keeps the 1 that Connect already returned.
    other_ = hosting_ ? ++lastOther_ : lastOther_;
    events_.push_back({TransportEvent::Kind::Connected, *other_, Channel::Reliable, {}});
}

void RelayTransport::OtherSideLeft() {
    // Also absorbs the relay's peerDisconnected after a local Disconnect, which has already queued
    // the event.
    if (!other_) {
        return;
    }
    events_.push_back({TransportEvent::Kind::Disconnected, *other_, Channel::Reliable, {}});
    other_.reset();
}

void RelayTransport::HandleControl(const std::vector<std::uint8_t>& bytes) {
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // kind stays empty and the message is only logged.
    const nlohmann::json message = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    const std::string kind = message.is_object() && message.contains("relay") && message["relay"].is_string()
                                 ? message["relay"].get<std::string>()
                                 : std::string();
    if (kind == "joined") {
        joined_ = true;
        Log::Info("Joined the relay match as " + message.value("role", std::string("?")) + " over " +
                  link_->Name());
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
    // Stops polling the link once one event is queued. Messages that queue nothing, such as
    // "joined", keep the loop going, and clearing linked_ ends it.
    while (events_.empty() && linked_ && link_->Poll(inner)) {
        switch (inner.kind) {
            case TransportEvent::Kind::Connected: {
                const auto* token = reinterpret_cast<const std::uint8_t*>(token_.data());
                link_->Send({token, token_.size()}, Channel::Control);
                break;
            }
            case TransportEvent::Kind::Disconnected:
                // Must read joined_ before it is cleared below, as it tells a lost link from a
                // refusal.
                Log::Error(joined_ ? "Lost the link to the relay"
                                   : "The relay refused this side of the match");
                linked_ = false;
                joined_ = false;
                if (!hosting_ && !other_) {
                    // A client that never met the host still has to hear that its attempt failed.
                    other_ = lastOther_;
                }
                OtherSideLeft();
                break;
            case TransportEvent::Kind::Data:
                if (inner.channel == Channel::Control) {
                    HandleControl(inner.bytes);
                } else if (other_) {
                    // The link's events name no peer, so the current id is filled in here. Data
                    // that comes while nobody is present is discarded.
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
    link_->Flush();
}

// Unlike Disconnect, this reports nothing: queued events are thrown away. lastOther_ survives, so
// a host that listens again continues with fresh ids.
void RelayTransport::Shutdown() {
    link_->Close();
    linked_ = false;
    joined_ = false;
    other_.reset();
    events_.clear();
}

// The match is exact and case-sensitive: "Auto" gives nothing.
std::optional<RelayTransportChoice> ParseRelayTransportChoice(const std::string& text) {
    if (text == "enet") {
        return RelayTransportChoice::Enet;
    }
    if (text == "websocket") {
        return RelayTransportChoice::WebSocket;
    }
    if (text == "auto") {
        return RelayTransportChoice::Auto;
    }
    return std::nullopt;
}

std::unique_ptr<Transport> MakeRelayTransport(const RelayEndpoint& relay, RelayTransportChoice choice,
                                              EnetSettings settings) {
    // Auto without a WebSocket address becomes plain ENet quietly; only an explicit WebSocket
    // choice is warned about.
    if (choice != RelayTransportChoice::Enet && relay.websocketUrl.empty()) {
        if (choice == RelayTransportChoice::WebSocket) {
            Log::Warning("The relay offers no WebSocket way in; reaching it over ENet");
        }
        choice = RelayTransportChoice::Enet;
    }
    switch (choice) {
        case RelayTransportChoice::WebSocket:
            return std::make_unique<WebSocketRelayTransport>(relay.websocketUrl, relay.token);
        case RelayTransportChoice::Auto:
            return std::make_unique<RelayTransport>(
                relay.token,
                std::make_unique<FallbackRelayLink>(std::make_unique<EnetRelayLink>(std::move(settings)),
                                                    CreateWebSocketRelayLink(relay.websocketUrl)));
        case RelayTransportChoice::Enet:
            break;
    }
    return std::make_unique<RelayTransport>(relay.token, std::move(settings));
}

}  // namespace sixdice
