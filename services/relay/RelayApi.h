#pragma once

#include "http/Router.h"
#include "relay/RelayRegistry.h"

#include <cstdint>
#include <string>

namespace sixdice::services {

// The ways in to a match that the relay offers; create and join replies hand them out.
struct RelayWaysIn {
    std::string enetAddress;
    std::uint16_t enetPort = 0;
    std::string websocketUrl;  // empty: no WebSocket way in
};

// The relay's HTTP face: create, list, join, attributes and destroy under /match/, JSON both ways.
class RelayApi {
public:
    RelayApi(RelayRegistry& registry, RelayWaysIn waysIn);

    const Router& Routes() const { return router_; }

private:
    RelayRegistry& registry_;
    const RelayWaysIn waysIn_;
    Router router_;
};

}  // namespace sixdice::services
