#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace sixdice::testing {

// A loopback UDP port nobody held at the moment of asking; 0 when none was found. It is drawn at random
// from below the system's ephemeral range: a port from that range may be handed to another process's
// client socket between this check and its use, and two tests running at once rarely draw the same.
inline std::uint16_t FreeUdpPort() {
    int ephemeralLow = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralLow;
    constexpr int LOWEST = 20000;
    if (ephemeralLow <= LOWEST + 100) {
        ephemeralLow = 32768;
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(LOWEST, ephemeralLow - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) {
            return 0;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        const auto port = static_cast<std::uint16_t>(pick(random));
        address.sin_port = htons(port);
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free) {
            return port;
        }
    }
    return 0;
}

// Whether some process has a UDP socket bound to `port`, as /proc/net/udp and udp6 list them.
inline bool UdpPortBound(std::uint16_t port) {
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream sockets(table);
        // Each row: slot, local address:port, remote address:port, ...
        for (std::string line; std::getline(sockets, line);) {
            std::istringstream row(line);
            std::string slot;
            std::string local;
            if (row >> slot >> local && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Waits until another process listens on `port`; false when nobody has within `limit`.
inline bool WaitForUdpListener(std::uint16_t port, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!UdpPortBound(port)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace sixdice::testing
