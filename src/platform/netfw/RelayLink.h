#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/netfw/Transport.h"

namespace sixdice {

// The one connection a relay transport keeps to the relay, whichever way in it takes (ENet, WebSocket).
// Its events carry no peer: there is only the relay.
class RelayLink {
public:
    virtual ~RelayLink() = default;

    // Starts reaching the relay; false when even that cannot begin. ENet goes to `address`:`port`, a
    // WebSocket link to the address it was made with.
    virtual bool Open(const std::string& address, std::uint16_t port) = 0;
    virtual void Send(std::span<const std::uint8_t> bytes, Channel channel) = 0;
    virtual void Close() = 0;
    // Connected once the relay is reached, Disconnected when it cannot be or is lost, Data as it comes.
    virtual bool Poll(TransportEvent& event) = 0;
    virtual void Flush() = 0;
    // For the log: "ENet", "WebSocket".
    virtual std::string Name() const = 0;
};

}  // namespace sixdice
