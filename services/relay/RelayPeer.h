#pragma once

#include "relay/RelayRegistry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sixdice::services {

// The match's channels as both ways in carry them; control belongs to the relay's own conversation.
enum class RelayChannel : std::uint8_t { Reliable = 0, Unreliable = 1, Control = 2 };

// Why the relay lets a peer go. ENet carries it as its disconnect's data.
enum class DropReason : std::uint32_t { Closed = 0, Refused = 1, OverBudget = 2, Stopping = 3, Full = 4 };

// One side of a relayed match, whichever way in it came by. The switchboard keeps its seat in the fields
// below; the way in delivers the peer's data and its leaving.
class RelayPeer {
public:
    virtual ~RelayPeer() = default;

    // Game bytes from the other side, on the channel they came on, as they came.
    virtual void SendGame(RelayChannel channel, std::span<const std::uint8_t> bytes) = 0;
    virtual void SendControl(std::string_view json) = 0;
    // Lets the peer go; the way in still reports its leaving to the switchboard.
    virtual void Drop(DropReason reason) = 0;
    virtual std::string Address() const = 0;

private:
    friend class Switchboard;
    std::int64_t connectedMs_ = 0;
    bool bound_ = false;
    bool dropped_ = false;
    RelayClaim claim_;
    double budget_ = 0;
    std::int64_t refilledMs_ = 0;
};

}  // namespace sixdice::services
