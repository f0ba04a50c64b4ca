#pragma once

#include <functional>
#include <memory>

#include "platform/netfw/BroadcastSocket.h"

namespace sixdice {

// This device's IPv4 addresses on its local networks (every interface that is up, loopback left out),
// as another device would join it.
std::vector<std::string> LocalNetworkAddresses();

// A BroadcastSocket over a POSIX UDP socket. Listeners share their port (SO_REUSEADDR), so two
// games on one machine both hear the announcements.
class UdpBroadcastSocket final : public BroadcastSocket {
public:
    // Datagrams past this are cut and reported as truncated.
    static constexpr std::size_t RECEIVE_BUFFER_BYTES = 2048;

    UdpBroadcastSocket() = default;
    UdpBroadcastSocket(const UdpBroadcastSocket&) = delete;
    UdpBroadcastSocket& operator=(const UdpBroadcastSocket&) = delete;
    ~UdpBroadcastSocket() override;

    static std::function<std::unique_ptr<BroadcastSocket>()> Factory();

    bool Open(std::uint16_t port) override;
    bool SendTo(const std::string& address, std::uint16_t port, std::span<const std::uint8_t> bytes) override;
    bool Receive(Datagram& datagram) override;
    // 255.255.255.255 and the broadcast address of every interface that is up.
    std::vector<std::string> BroadcastAddresses() const override;

    std::uint16_t LocalPort() const;

private:
    void Close();

    int fd_ = -1;
};

}  // namespace sixdice
