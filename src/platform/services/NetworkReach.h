#pragma once

namespace sixdice {

// Which kinds of play the platform's network can carry. A page has no UDP socket for the local network,
// and its way to the internet services (WebSocket to the relay) is not built yet.
struct NetworkReach {
    bool localNetwork = true;
    bool internet = true;
};

NetworkReach PlatformNetworkReach();

}  // namespace sixdice
