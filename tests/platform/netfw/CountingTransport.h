#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetworkConnection.h"

namespace sixdice::test {

// What a host sent, by channel and message type.
struct TrafficLog {
    std::uint64_t bytes[2] = {0, 0};
    // Message types of every message sent, per channel, in order.
    std::vector<std::uint32_t> messages[2];
    // Every unreliable packet is lost on the way, as a bad network may do for a while.
    bool dropUnreliable = false;
    // Every unreliable packet to the host is lost (transform acknowledgements among them).
    bool dropIncomingUnreliable = false;

    std::size_t CountOf(Channel channel, std::uint32_t messageType) const {
        std::size_t count = 0;
        for (const std::uint32_t type : messages[static_cast<int>(channel)]) {
            count += type == messageType ? 1 : 0;
        }
        return count;
    }
};

// A MemoryTransport that records what it sends in a TrafficLog.
class CountingTransport final : public Transport {
public:
    CountingTransport(MemoryNetwork& network, TrafficLog& log) : inner_(network), log_(log) {}

    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override {
        return inner_.Listen(address, port, maxPeers);
    }
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override {
        return inner_.Connect(address, port);
    }
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override {
        log_.bytes[static_cast<int>(channel)] += packet.size();
        NetworkConnection::SplitPacket(packet, [&](std::span<const std::uint8_t> message) {
            NetReader reader(message);
            log_.messages[static_cast<int>(channel)].push_back(reader.ReadPacked());
        });
        if (channel == Channel::Unreliable && log_.dropUnreliable) {
            return;
        }
        inner_.Send(peer, packet, channel);
    }
    void Disconnect(PeerId peer) override { inner_.Disconnect(peer); }
    bool Poll(TransportEvent& event) override {
        while (inner_.Poll(event)) {
            if (!(log_.dropIncomingUnreliable && event.kind == TransportEvent::Kind::Data &&
                  event.channel == Channel::Unreliable)) {
                return true;
            }
        }
        return false;
    }
    void Flush() override { inner_.Flush(); }
    void Shutdown() override { inner_.Shutdown(); }

private:
    MemoryTransport inner_;
    TrafficLog& log_;
};

}  // namespace sixdice::test
