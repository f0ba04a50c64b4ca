#pragma once

#include "http/Router.h"
#include "relay/RelayRegistry.h"

#include <cstdint>
#include <string>

namespace sixdice::services {

// The relay's HTTP face: create, list, join, attributes and destroy under /match/, JSON both ways.
class RelayApi {
public:
    RelayApi(RelayRegistry& registry, std::string enetAddress, std::uint16_t enetPort);

    const Router& Routes() const { return router_; }

private:
    RelayRegistry& registry_;
    const std::string enetAddress_;
    const std::uint16_t enetPort_;
    Router router_;
};

}  // namespace sixdice::services
