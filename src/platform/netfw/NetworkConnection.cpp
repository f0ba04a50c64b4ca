/*
 * Batches outgoing messages by channel and takes incoming packets apart again. Send only appends
 * to a queue; Flush hands each non-empty queue to SendPacket as one packet. SplitPacket undoes
 * that framing on the receiving end, so the two must agree on the length prefix.
 */
#include "platform/netfw/NetworkConnection.h"

#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace sixdice {

Entity* NetworkConnection::PlayerFor(int playerControllerId) const {
    for (const PlayerController& controller : playerControllers_) {
        if (controller.playerControllerId == playerControllerId) {
            return controller.entity;
        }
    }
    return nullptr;
}

// The message is copied behind its length, so the caller may reuse its buffer at once. A 300-byte
// message takes 302 bytes in the queue.
void NetworkConnection::Send(std::span<const std::uint8_t> message, Channel channel) {
    NetWriter length;
    length.WritePacked(static_cast<std::uint32_t>(message.size()));
    auto& pending = pending_[static_cast<int>(channel)];
    pending.insert(pending.end(), length.Bytes().begin(), length.Bytes().end());
    pending.insert(pending.end(), message.begin(), message.end());
}

void NetworkConnection::Flush() {
    for (int channel = 0; channel < 2; ++channel) {
        if (!pending_[channel].empty()) {
            // Swap first: sending may re-enter (a loopback peer never does, a test transport might).
            std::vector<std::uint8_t> packet;
            packet.swap(pending_[channel]);
            bytesSent_ += packet.size();
            SendPacket(packet, static_cast<Channel>(channel));
        }
    }
}

// An empty packet counts as whole. Messages ahead of a bad length have already been delivered when
// this returns false.
bool NetworkConnection::SplitPacket(std::span<const std::uint8_t> packet,
                                    const std::function<void(std::span<const std::uint8_t>)>& message) {
    NetReader reader(packet);
    while (!reader.AtEnd()) {
        const std::uint32_t length = reader.ReadPacked();
        if (!reader.Ok() || length > reader.Remaining()) {
            return false;
        }
        const std::span<const std::uint8_t> rest = reader.ReadRest();
        message(rest.first(length));
        // Continues just behind the message; ReadRest has used up the old reader.
        reader = NetReader(rest.subspan(length));
    }
    return true;
}

}  // namespace sixdice
