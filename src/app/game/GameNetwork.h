#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/RelayEndpoint.h"

namespace sixdice::game {

// How the game reaches other devices. Off: no socket at all, so a LAN host waits and a joiner looks
// for ever (tests that play alone). Tests that play across devices keep to loopback and their own ports.
struct GameNetwork {
    bool enabled = false;
    EnetSettings enet;
    // Unset or empty: the authored discovery settings and every interface's broadcast address.
    std::optional<int> broadcastPort;
    std::optional<int> broadcastIntervalMs;
    std::vector<std::string> broadcastAddresses;
    // The internet services (--server, --relay); empty keeps the authored addresses. Without
    // `enabled` the internet tab searches nowhere: its requests fail as offline.
    std::string server;
    std::string relay;
    // --relay-transport; unset keeps the environment file's choice.
    std::optional<RelayTransportChoice> relayTransport;

    // What a device on a real network uses.
    static GameNetwork Lan() {
        GameNetwork network;
        network.enabled = true;
        return network;
    }
};

}  // namespace sixdice::game
