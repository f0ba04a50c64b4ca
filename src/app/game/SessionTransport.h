#pragma once

#include <memory>

#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/Transport.h"

namespace sixdice::game {

// The game's transport: ENet for a client and for a host with room for another device (LAN play); a
// host that takes no one from outside (a quick, custom or split-screen game, one connection) opens
// no socket and plays through its in-process loopback connection alone, so it never competes for a
// port with a LAN host on the same machine and is not reachable from the network.
class SessionTransport final : public Transport {
public:
    explicit SessionTransport(EnetSettings settings) : settings_(std::move(settings)) {}

    static NetworkManager::TransportFactory Factory(EnetSettings settings);

    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override;
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override;
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override;
    void Disconnect(PeerId peer) override;
    bool Poll(TransportEvent& event) override;
    void Flush() override;
    void Shutdown() override;

private:
    EnetSettings settings_;
    std::unique_ptr<Transport> inner_;
};

}  // namespace sixdice::game
