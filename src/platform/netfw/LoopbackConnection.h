#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "platform/netfw/NetworkConnection.h"

namespace sixdice {

// The host's link to its own client, inside the process. It carries the same bytes a remote link
// does; a packet sent in one frame is read in the next frame's network receive.
class LoopbackConnection final : public NetworkConnection {
public:
    struct Packet {
        Channel channel = Channel::Reliable;
        std::vector<std::uint8_t> bytes;
    };

    // Both ends share id 0: the host's local connection and its client's connection to the host.
    static std::pair<std::unique_ptr<LoopbackConnection>, std::unique_ptr<LoopbackConnection>> CreatePair();

    bool PollPacket(Packet& packet);
    bool IsOpen() const;
    void Disconnect() override;

protected:
    void SendPacket(std::span<const std::uint8_t> packet, Channel channel) override;

private:
    struct Link {
        std::deque<Packet> inbox[2];  // one per end
        bool open = true;
    };

    LoopbackConnection(std::shared_ptr<Link> link, int end);

    std::shared_ptr<Link> link_;
    int end_;
};

}  // namespace sixdice
