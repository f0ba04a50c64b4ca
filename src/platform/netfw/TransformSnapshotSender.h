#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/netfw/TransformDelta.h"

namespace sixdice {

class NetworkConnection;
class NetworkServer;

// The host's half of transform sync, run in the network send phase: takes every spawned body's
// snapshot when its NetworkTransform says one is due, and sends each ready remote client the bodies
// whose poses differ from the last table that client acknowledged and from what it was last told
// (the host's own client shares the bodies). Moving bodies go unreliably, predicted from the client's
// latest tables; a send that first tells a body's resting pose goes reliably, so the final pose
// arrives even when every other send is lost. Once every resting pose is told, nothing is sent.
class TransformSnapshotSender {
public:
    // Bodies in one send at most: it stays well under one datagram; the rest follow next time.
    static constexpr std::size_t MAX_BODIES_PER_SEND = 64;

    void Send(NetworkServer& server, double realTime);
    // The client holds the table of that send.
    void Acknowledge(const NetworkConnection& connection, std::uint32_t sequence);

private:
    struct Peer {
        std::deque<PoseTable> sent;                                // oldest first
        std::array<std::optional<std::uint32_t>, 3> acknowledged;  // the latest three, newest first
        std::uint32_t lastSequence = 0;  // each client's own count, so its short form stays near it
        // Every body's exact pose as last sent: a pose goes once, not again each frame until the
        // acknowledgement is back.
        PoseTable told;

        const PoseTable* Table(std::optional<std::uint32_t> sequence) const;
    };

    void SendTo(NetworkConnection& connection, Peer& peer, std::uint32_t hostTimeMs);

    std::map<const NetworkConnection*, Peer> peers_;
    std::vector<TransformSnapshot> current_;  // every body's latest snapshot, sorted by net id
};

}  // namespace sixdice
