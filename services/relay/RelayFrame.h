#pragma once

#include "relay/RelayPeer.h"
#include "relay/Switchboard.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sixdice::services {

// A WebSocket message of the relay: binary, its first byte the channel, the rest the channel's bytes as
// ENet would carry them. The join token comes first, on the control channel.
struct RelayFrame {
    RelayChannel channel = RelayChannel::Reliable;
    std::span<const std::uint8_t> bytes;
};

// The frame a received message holds; nothing for one the relay does not speak (text, empty, another
// channel), which closes that socket.
std::optional<RelayFrame> ReadRelayFrame(bool binary, std::span<const std::uint8_t> message);

// What a WebSocket peer's message does: its frame goes to the switchboard, a message that is none refuses
// the peer. True when this seated the peer (its messages may now be as large as a game's).
bool DeliverRelayMessage(Switchboard& board, RelayPeer& peer, bool binary,
                         std::span<const std::uint8_t> message, std::int64_t nowMs);

// The message that carries `bytes` on `channel`.
std::vector<std::uint8_t> WriteRelayFrame(RelayChannel channel, std::span<const std::uint8_t> bytes);

}  // namespace sixdice::services
