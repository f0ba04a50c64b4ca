#pragma once

#include <memory>

#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/netfw/Transport.h"

namespace sixdice::game {

// The game's transport, ENet. A host that takes no one from outside (a quick, custom or split-screen
// game, one connection) listens on the loopback address only, so it is never reachable from the
// network; when a LAN host or another program holds its port, the single-player start takes the next.
class SessionTransport final : public Transport {
public:
    static constexpr const char* LOOPBACK_ADDRESS = "127.0.0.1";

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
