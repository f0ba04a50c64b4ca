#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sixdice {

enum class NetplayRole { Host, Connect, HostLan, JoinLan };

struct NetplayOptions {
    NetplayRole role = NetplayRole::Host;
    std::string address = "127.0.0.1";
    int port = 7777;
    // Empty: a temporary folder, removed afterwards.
    std::filesystem::path dataFolder;
    std::uint64_t seed = 0;
    // Real seconds before a process that never saw a game end gives up (counted as lost).
    double maxSeconds = 900.0;
};

// What the headless networked game takes on its command line:
//   --host [--port P] | --connect ADDR[:PORT] | --host-lan | --join-lan, [--data-dir DIR] [--seed N]
// --headless and --autoplay are accepted and implied. Nothing, with the reason in `error`, when bad.
std::optional<NetplayOptions> ParseNetplayArguments(const std::vector<std::string>& arguments,
                                                    std::string& error);

// One device of a two-device game on real time and ENet, its person's side played by a bot through
// the human commands. Prints one JSON line at the end. Returns 0 when the game ended, 3 when the
// connection was lost, 4 when a client never reached its host, 1 when it could not start or ran out
// of time.
int RunHeadlessNetplay(const NetplayOptions& options);

}  // namespace sixdice
