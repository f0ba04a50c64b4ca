#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sixdice {

struct Datagram {
    std::string fromAddress;  // dotted IPv4
    std::uint16_t fromPort = 0;
    std::vector<std::uint8_t> bytes;
    // Longer than the receive buffer: the bytes are only its start.
    bool truncated = false;
};

// A non-blocking datagram socket that may send to broadcast addresses, polled once a frame.
class BroadcastSocket {
public:
    virtual ~BroadcastSocket() = default;

    // Port 0: any free port, for a socket that only sends.
    virtual bool Open(std::uint16_t port) = 0;
    virtual bool SendTo(const std::string& address, std::uint16_t port,
                        std::span<const std::uint8_t> bytes) = 0;
    // False when nothing is waiting.
    virtual bool Receive(Datagram& datagram) = 0;
    // Where a broadcast reaches every device of the local networks.
    virtual std::vector<std::string> BroadcastAddresses() const = 0;
};

// No network: opens, sends nowhere and never hears anything. For headless runs and tests.
class NullBroadcastSocket final : public BroadcastSocket {
public:
    bool Open(std::uint16_t) override { return true; }
    bool SendTo(const std::string&, std::uint16_t, std::span<const std::uint8_t>) override { return true; }
    bool Receive(Datagram&) override { return false; }
    // One nominal network, so an announcement "reaches" it as sends do.
    std::vector<std::string> BroadcastAddresses() const override { return {"255.255.255.255"}; }
};

}  // namespace sixdice
