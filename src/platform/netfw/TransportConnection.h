#pragma once

#include "platform/netfw/NetworkConnection.h"

namespace sixdice {

// A link to a peer of a Transport (ENet, the relay, the in-memory test network).
class TransportConnection final : public NetworkConnection {
public:
    TransportConnection(int connectionId, std::string address, Transport& transport, PeerId peer)
        : NetworkConnection(connectionId, std::move(address)), transport_(transport), peer_(peer) {}

    PeerId Peer() const { return peer_; }
    void Disconnect() override { transport_.Disconnect(peer_); }

protected:
    void SendPacket(std::span<const std::uint8_t> packet, Channel channel) override {
        transport_.Send(peer_, packet, channel);
    }

private:
    Transport& transport_;
    PeerId peer_;
};

}  // namespace sixdice
