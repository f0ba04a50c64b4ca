/*
 * Passes packets between the two ends of an in-process link through one shared Link that holds an
 * inbox per end. SendPacket appends a copy to the other end's inbox and PollPacket takes from the
 * front of its own, so order is kept on both channels. Either end closes the link for both.
 */
#include "platform/netfw/LoopbackConnection.h"

namespace sixdice {

LoopbackConnection::LoopbackConnection(std::shared_ptr<Link> link, int end)
    : NetworkConnection(0, "localhost"), link_(std::move(link)), end_(end) {}

std::pair<std::unique_ptr<LoopbackConnection>, std::unique_ptr<LoopbackConnection>>
LoopbackConnection::CreatePair() {
    auto link = std::make_shared<Link>();
    return {std::unique_ptr<LoopbackConnection>(new LoopbackConnection(link, 0)),
            std::unique_ptr<LoopbackConnection>(new LoopbackConnection(link, 1))};
}

// Doesn't look at the open flag, so packets queued before a Disconnect can still be read
// afterwards.
bool LoopbackConnection::PollPacket(Packet& packet) {
    auto& inbox = link_->inbox[end_];
    if (inbox.empty()) {
        return false;
    }
    packet = std::move(inbox.front());
    inbox.pop_front();
    return true;
}

bool LoopbackConnection::IsOpen() const {
    return link_->open;
}

void LoopbackConnection::Disconnect() {
    link_->open = false;
}

void LoopbackConnection::SendPacket(std::span<const std::uint8_t> packet, Channel channel) {
    if (link_->open) {
        link_->inbox[1 - end_].push_back(Packet{channel, {packet.begin(), packet.end()}});
    }
}

}  // namespace sixdice
