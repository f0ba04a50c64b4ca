// A page has no UDP socket: the browser build's discovery socket never opens, so LAN play is not offered.
#include "platform/core/Log.h"
#include "platform/netfw/UdpBroadcastSocket.h"

namespace sixdice {

// A page cannot list the device's network interfaces.
std::vector<std::string> LocalNetworkAddresses() {
    return {};
}

UdpBroadcastSocket::~UdpBroadcastSocket() = default;

std::function<std::unique_ptr<BroadcastSocket>()> UdpBroadcastSocket::Factory() {
    return [] { return std::make_unique<UdpBroadcastSocket>(); };
}

void UdpBroadcastSocket::Close() {
    fd_ = -1;
}

bool UdpBroadcastSocket::Open(std::uint16_t port) {
    Log::Error("UdpBroadcastSocket: no UDP port " + std::to_string(port) + " in a browser");
    return false;
}

bool UdpBroadcastSocket::SendTo(const std::string&, std::uint16_t, std::span<const std::uint8_t>) {
    return false;
}

bool UdpBroadcastSocket::Receive(Datagram&) {
    return false;
}

std::vector<std::string> UdpBroadcastSocket::BroadcastAddresses() const {
    return {};
}

std::uint16_t UdpBroadcastSocket::LocalPort() const {
    return 0;
}

}  // namespace sixdice
