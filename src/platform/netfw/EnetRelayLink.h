#pragma once

#include <optional>

#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/RelayLink.h"

namespace sixdice {

// The relay's ENet way in: one ENet client with the relay's control channel beside the session's two.
class EnetRelayLink final : public RelayLink {
public:
    explicit EnetRelayLink(EnetSettings settings = {});

    bool Open(const std::string& address, std::uint16_t port) override;
    void Send(std::span<const std::uint8_t> bytes, Channel channel) override;
    void Close() override;
    bool Poll(TransportEvent& event) override;
    void Flush() override;
    std::string Name() const override { return "ENet"; }

private:
    EnetTransport enet_;
    std::optional<PeerId> relay_;
};

}  // namespace sixdice
