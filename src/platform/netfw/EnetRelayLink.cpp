/*
 * Carries relay traffic over a single ENet connection, whose peer id in relay_ is set by Open and
 * gates Send and Poll.
 */
#include "platform/netfw/EnetRelayLink.h"

namespace sixdice {

namespace {

EnetSettings WithControlChannel(EnetSettings settings) {
    // Replaces any count the caller set, since the relay's control channel needs the third one.
    settings.channelCount = 3;
    return settings;
}

}  // namespace

EnetRelayLink::EnetRelayLink(EnetSettings settings) : enet_(WithControlChannel(std::move(settings))) {}

bool EnetRelayLink::Open(const std::string& address, std::uint16_t port) {
    if (relay_) {
        return false;
    }
    relay_ = enet_.Connect(address, port);
    return relay_.has_value();
}

void EnetRelayLink::Send(std::span<const std::uint8_t> bytes, Channel channel) {
    if (relay_) {
        enet_.Send(*relay_, bytes, channel);
    }
}

void EnetRelayLink::Close() {
    if (relay_) {
        enet_.Disconnect(*relay_);
    }
    enet_.Shutdown();
    relay_.reset();
}

bool EnetRelayLink::Poll(TransportEvent& event) {
    while (relay_ && enet_.Poll(event)) {
        if (event.peer != *relay_) {
            continue;
        }
        // The caller still receives this event, but with relay_ empty later Sends do nothing and
        // Poll returns false.
        if (event.kind == TransportEvent::Kind::Disconnected) {
            relay_.reset();
        }
        return true;
    }
    return false;
}

void EnetRelayLink::Flush() {
    enet_.Flush();
}

}  // namespace sixdice
