/*
 * Translates between WebSocket messages and the switchboard's channel and bytes, using one leading
 * byte for the channel.
 */
#include "relay/RelayFrame.h"

namespace sixdice::services {

std::optional<RelayFrame> ReadRelayFrame(bool binary, std::span<const std::uint8_t> message) {
    if (!binary || message.empty() || message[0] > static_cast<std::uint8_t>(RelayChannel::Control)) {
        return std::nullopt;
    }
    // The bytes are a view into the message, so the caller's buffer must outlive the frame. A
    // message of {1, 7} gives Unreliable with the single byte 7.
    return RelayFrame{static_cast<RelayChannel>(message[0]), message.subspan(1)};
}

bool DeliverRelayMessage(Switchboard& board, RelayPeer& peer, bool binary,
                         std::span<const std::uint8_t> message, std::int64_t nowMs) {
    const std::optional<RelayFrame> frame = ReadRelayFrame(binary, message);
    if (!frame) {
        board.Refuse(peer, PeerRefusal::NotAFrame, nowMs);
        return false;
    }
    // Read before Received, which may seat the peer: only the message that changes the answer
    // returns true, later ones return false.
    const bool seated = Switchboard::Seated(peer);
    board.Received(peer, frame->channel, true, frame->bytes, nowMs);
    return !seated && Switchboard::Seated(peer);
}

std::vector<std::uint8_t> WriteRelayFrame(RelayChannel channel, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> message;
    message.reserve(bytes.size() + 1);
    message.push_back(static_cast<std::uint8_t>(channel));
    message.insert(message.end(), bytes.begin(), bytes.end());
    return message;
}

}  // namespace sixdice::services
