#pragma once

#include <cstdint>
#include <string>

namespace sixdice {

// Where a relay match is carried and the pass that lets this side in.
struct RelayEndpoint {
    std::string address;
    std::uint16_t port = 0;
    std::string token;
};

}  // namespace sixdice
