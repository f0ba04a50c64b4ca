#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sixdice {

// Reliable is ordered and never lost (messages, spawns, fields); unreliable may drop (pose snapshots).
// Control is reliable too and belongs to a transport's own conversation with a relay, never a session's.
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1, Control = 2 };

// A peer of one transport endpoint; ids are the transport's own and never reused while it runs.
using PeerId = std::uint32_t;

struct TransportEvent {
    enum class Kind { Connected, Disconnected, Data };
    Kind kind = Kind::Data;
    PeerId peer = 0;
    Channel channel = Channel::Reliable;
    std::vector<std::uint8_t> bytes;  // one whole packet, for Data
};

// One network endpoint carrying whole packets, shaped after ENet's host: a server listens, a client
// connects; everything that happens arrives through Poll, once per frame, on the main thread.
class Transport {
public:
    virtual ~Transport() = default;

    virtual bool Listen(const std::string& address, std::uint16_t port, std::uint32_t maxPeers) = 0;
    // The peer is usable once its Connected event arrives; a failed attempt ends in Disconnected.
    virtual std::optional<PeerId> Connect(const std::string& address, std::uint16_t port) = 0;
    virtual void Send(PeerId peer, std::span<const std::uint8_t> packet, Channel channel) = 0;
    virtual void Disconnect(PeerId peer) = 0;
    virtual bool Poll(TransportEvent& event) = 0;
    virtual void Flush() = 0;
    virtual void Shutdown() = 0;
};

// No network at all: listening succeeds and nobody ever arrives, connecting fails. A host on it
// still plays through its in-process loopback connection, which is all a headless game needs.
class NullTransport final : public Transport {
public:
    bool Listen(const std::string&, std::uint16_t, std::uint32_t) override { return true; }
    std::optional<PeerId> Connect(const std::string&, std::uint16_t) override { return std::nullopt; }
    void Send(PeerId, std::span<const std::uint8_t>, Channel) override {}
    void Disconnect(PeerId) override {}
    bool Poll(TransportEvent&) override { return false; }
    void Flush() override {}
    void Shutdown() override {}
};

}  // namespace sixdice
