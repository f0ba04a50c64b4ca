// A page has no UDP socket, so the browser build's EnetTransport carries only what needs none: a host
// that plays alone (its own connection is in-process) listens nowhere, and reaching another device fails.
#include "platform/core/Log.h"
#include "platform/netfw/EnetTransport.h"

namespace sixdice {

EnetTransport::EnetTransport(EnetSettings settings) : settings_(std::move(settings)) {}

EnetTransport::~EnetTransport() = default;

NetworkManager::TransportFactory EnetTransport::Factory(EnetSettings settings) {
    return [settings] { return std::make_unique<EnetTransport>(settings); };
}

bool EnetTransport::Listen(const std::string&, std::uint16_t, std::uint32_t maxPeers) {
    if (maxPeers > 1) {
        Log::Error("EnetTransport: a browser cannot take players from other devices (no UDP)");
        return false;
    }
    return true;
}

std::optional<PeerId> EnetTransport::Connect(const std::string& address, std::uint16_t port) {
    Log::Error("EnetTransport: a browser cannot reach " + address + ":" + std::to_string(port) + " (no UDP)");
    return std::nullopt;
}

void EnetTransport::Send(PeerId, std::span<const std::uint8_t>, Channel) {}

void EnetTransport::Disconnect(PeerId) {}

bool EnetTransport::Poll(TransportEvent&) {
    return false;
}

void EnetTransport::Flush() {}

void EnetTransport::Shutdown() {}

std::uint16_t EnetTransport::BoundPort() const {
    return 0;
}

std::string EnetTransport::PeerAddress(PeerId) const {
    return {};
}

std::uint64_t EnetTransport::SentBytes() const {
    return 0;
}

std::uint64_t EnetTransport::SentDatagrams() const {
    return 0;
}

}  // namespace sixdice
