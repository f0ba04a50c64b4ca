#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sixdice::game {

// The game's command line.
struct GameArguments {
    int width = 540;
    int height = 960;
    std::string dataDir;
    bool headless = false;
    bool frameStats = false;
    bool autoplay = false;
    double seconds = 0.0;  // 0: until the window closes
    std::string screenshot;
    std::uint64_t seed = 0;

    // Nothing, with the reason in `error`, for a command line that is not the game's.
    static std::optional<GameArguments> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

}  // namespace sixdice::game
