#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/netfw/RelayEndpoint.h"

namespace sixdice {

enum class NetplayRole { Host, Connect, HostLan, JoinLan, Internet };

struct NetplayOptions {
    NetplayRole role = NetplayRole::Host;
    std::string address = "127.0.0.1";
    int port = 7777;
    // Empty: a temporary folder, removed afterwards.
    std::filesystem::path dataFolder;
    std::uint64_t seed = 0;
    // Real seconds before a process that never saw a game end gives up (counted as lost).
    double maxSeconds = 900.0;
    // Internet: the match-maker service and the relay's API; empty keeps the authored addresses.
    std::string server;
    std::string relay;
    // --relay-transport; unset keeps the environment file's choice.
    std::optional<RelayTransportChoice> relayTransport;
};

// The two-device flags of a command line as given: --host [--port P] | --connect ADDR[:PORT] |
// --host-lan | --join-lan | --internet, with the service addresses --server URL and --relay URL.
struct NetplayFlags {
    bool host = false;
    bool hostLan = false;
    bool joinLan = false;
    bool internet = false;
    std::string connect;
    int port = 7777;
    std::string server;
    std::string relay;
    std::string relayTransport;

    bool Any() const { return host || hostLan || joinLan || internet || !connect.empty(); }
};

// Binds the flags to `app`; at most one role may be given.
// "address" or "address:port" as a person or a command line gives it: a host name or IPv4 address
// (letters, digits, dots and dashes) and a port 1-65535; nothing for anything else.
struct HostAddress {
    std::string address;
    int port = 0;
};
std::optional<HostAddress> ParseHostAddress(const std::string& text, int defaultPort);

void AddNetplayFlags(CLI::App& app, NetplayFlags& flags);

// The options the flags ask for, with `dataFolder` and `seed`; nothing, with the reason in `error`, for
// no role or a bad --connect address.
std::optional<NetplayOptions> ResolveNetplayFlags(const NetplayFlags& flags,
                                                  const std::filesystem::path& dataFolder, std::uint64_t seed,
                                                  std::string& error);

// One device of a two-device game on real time and ENet (through the relay for --internet), its
// person's side played by a bot through the human commands. Prints one JSON line at the end. Returns 0
// when the game ended, 3 when the connection was lost, 4 when a client never reached its host, 1 when it
// could not start or ran out of time.
int RunHeadlessNetplay(const NetplayOptions& options);

}  // namespace sixdice
