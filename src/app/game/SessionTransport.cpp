/*
 * Wraps an ENet transport that is created only on Listen or Connect, because the number of peers
 * decides which address it binds to. Before that, sending, flushing and disconnecting do nothing
 * and Poll reports no event.
 */
#include "app/game/SessionTransport.h"

namespace sixdice::game {

// The settings are copied into the factory, so the caller's own need not outlive the call.
NetworkManager::TransportFactory SessionTransport::Factory(EnetSettings settings) {
    return [settings] { return std::make_unique<SessionTransport>(settings); };
}

bool SessionTransport::Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) {
    // One object serves one session: a second start is refused instead of replacing a running
    // transport.
    if (inner_ != nullptr) {
        return false;
    }
    // The session counts its own local connection: one is a host that plays alone.
    EnetSettings settings = settings_;
    if (maxPeers <= 1) {
        settings.bindAddress = LOOPBACK_ADDRESS;
        settings.reportTakenPort = false;
    }
    inner_ = std::make_unique<EnetTransport>(settings);
    if (!inner_->Listen(address, port, maxPeers)) {
        // Dropping the failed transport lets a later Listen or Connect try again; if kept, the
        // check at the top would refuse it.
        inner_.reset();
        return false;
    }
    return true;
}

std::optional<PeerId> SessionTransport::Connect(const std::string& address, std::uint16_t port) {
    if (inner_ != nullptr) {
        return std::nullopt;
    }
    inner_ = std::make_unique<EnetTransport>(settings_);
    return inner_->Connect(address, port);
}

void SessionTransport::Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) {
    if (inner_ != nullptr) {
        inner_->Send(peer, packet, channel);
    }
}

void SessionTransport::Disconnect(PeerId peer) {
    if (inner_ != nullptr) {
        inner_->Disconnect(peer);
    }
}

bool SessionTransport::Poll(TransportEvent& event) {
    return inner_ != nullptr && inner_->Poll(event);
}

void SessionTransport::Flush() {
    if (inner_ != nullptr) {
        inner_->Flush();
    }
}

void SessionTransport::Shutdown() {
    if (inner_ != nullptr) {
        inner_->Shutdown();
    }
}

}  // namespace sixdice::game
