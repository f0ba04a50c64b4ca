#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/common/CommandLine.h"
#include "app/netplay/Netplay.h"

namespace sixdice::game {

// Where the game opens: the main menu, or a game of that kind at once.
enum class StartMode { Menu, Quick, SplitScreen };

// The game's command line.
struct GameArguments {
    int width = 540;
    int height = 960;
    std::string dataDir;
    bool headless = false;
    bool frameStats = false;
    bool autoplay = false;
    double seconds = 0.0;  // 0: until the window closes
    int untilThrows = 0;   // 0: not; else stop once the game's throw of that number has come to rest
    std::string screenshot;
    std::uint64_t seed = 0;
    StartMode start = StartMode::Menu;
    // One JSON line per settled throw of the person's, with its dice on screen, and per selection change.
    bool reportDice = false;
    // A page to open straight from start-up, one of PAGE_NAMES; empty: the main menu as usual.
    std::string showPage;
    static const std::vector<std::string>& PageNames();
    // Set when the command line asks for the headless two-device game.
    std::optional<NetplayOptions> netplay;
    // The internet services' addresses (--server, --relay); empty keeps the authored ones.
    std::string server;
    std::string relay;
    std::optional<RelayTransportChoice> relayTransport;

    // Reads `args` into `out`; nothing when the game should go on, else how the program stops.
    static std::optional<CommandLineExit> Parse(const std::vector<std::string>& args, GameArguments& out);
};

}  // namespace sixdice::game
