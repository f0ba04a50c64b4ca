#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/RelayEndpoint.h"
#include "platform/netfw/RelayLink.h"
#include "platform/netfw/Transport.h"

namespace sixdice {

// A session's transport through the relay: one link to the relay that presents the join token first,
// then carries the session's two channels to the other side of the match. Both roles connect out; the
// relay's control messages say when the other side arrives and leaves, and that side is reported as a
// peer of its own (a new id each time it arrives).
// Listen(address, port) joins as the match's host, Connect(address, port) as its client; both take the
// relay's ENet address, not the other device's.
class RelayTransport : public Transport {
public:
    // Over ENet.
    explicit RelayTransport(std::string token, EnetSettings settings = {});
    RelayTransport(std::string token, std::unique_ptr<RelayLink> link);

    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override;
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override;
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override;
    // The host lets go of the other side until it arrives again; the client leaves the relay.
    void Disconnect(PeerId peer) override;
    bool Poll(TransportEvent& event) override;
    void Flush() override;
    void Shutdown() override;

    // Whether the relay has taken the token.
    bool Joined() const { return joined_; }

private:
    bool Open(const std::string& address, std::uint16_t port);
    void HandleControl(const std::vector<std::uint8_t>& bytes);
    void OtherSideArrived();
    void OtherSideLeft();

    std::string token_;
    std::unique_ptr<RelayLink> link_;
    bool hosting_ = false;
    bool linked_ = false;
    bool joined_ = false;
    // The other side of the match, while it is connected to the relay.
    std::optional<PeerId> other_;
    PeerId lastOther_ = 0;
    std::deque<TransportEvent> events_;
};

// The transport of a relay match's start, as chosen. A relay that offers no WebSocket way in is reached
// over ENet whatever the choice.
std::unique_ptr<Transport> MakeRelayTransport(const RelayEndpoint& relay, RelayTransportChoice choice,
                                              EnetSettings settings = {});

}  // namespace sixdice
