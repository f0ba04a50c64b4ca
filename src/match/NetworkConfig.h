#pragma once

#include <cstdint>
#include <string>

namespace sixdice {

// Session presets game creation applies to the session manager.
class NetworkConfig {
public:
    static inline std::string loopbackHostName = "localhost";
    // The first port a single-player host tries; the next ones follow while it is taken.
    static inline int singlePlayerPort = 7777;

    std::string address;
    int port = 0;
    std::uint32_t matchSize = 0;

    static NetworkConfig Empty() { return {}; }
    static NetworkConfig SinglePlayer() { return {loopbackHostName, singlePlayerPort, 1}; }
    static NetworkConfig Wifi() { return {loopbackHostName, 7778, 2}; }
    static NetworkConfig Internet() { return {"", 0, 2}; }
};

}  // namespace sixdice
