/*
 * Passes each call on to the transport it wraps and adds the sizes of packets sent and received to
 * a shared set of counters. As the counters are shared, their totals can be read after the
 * transport is gone, and several transports can add to one set.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "platform/netfw/Transport.h"

namespace sixdice {

// Counts the packet bytes the game hands to the wire and takes from it (ENet's own headers not included).
struct TransportCounters {
    // Plain integers, not atomic, so counting and reading belong on one thread.
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

class CountingTransport final : public Transport {
public:
    // Neither pointer may be null: the methods use both without a check.
    CountingTransport(std::unique_ptr<Transport> inner, std::shared_ptr<TransportCounters> counters)
        : inner_(std::move(inner)), counters_(std::move(counters)) {}

    bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) override {
        return inner_->Listen(address, port, maxPeers);
    }
    std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) override {
        return inner_->Connect(address, port);
    }
    void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) override {
        // Counts what is handed over, whether or not it arrives.
        counters_->bytesSent += packet.size();
        inner_->Send(peer, packet, channel);
    }
    void Disconnect(PeerId peer) override { inner_->Disconnect(peer); }
    bool Poll(TransportEvent& event) override {
        if (!inner_->Poll(event)) {
            return false;
        }
        // Other kinds of event are passed on but add nothing to the count.
        if (event.kind == TransportEvent::Kind::Data) {
            counters_->bytesReceived += event.bytes.size();
        }
        return true;
    }
    void Flush() override { inner_->Flush(); }
    void Shutdown() override { inner_->Shutdown(); }

private:
    std::unique_ptr<Transport> inner_;
    std::shared_ptr<TransportCounters> counters_;
};

}  // namespace sixdice
