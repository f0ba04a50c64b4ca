#include "app/game/GameArguments.h"

#include <charconv>
#include <cstdint>

namespace sixdice::game {

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), width) ||
        !ParseNumber(text.substr(x + 1), height)) {
        return false;
    }
    // Above this no phone or desktop has a window, and the framebuffer would not fit in memory.
    constexpr int MAX_SIDE = 8192;
    return width >= 64 && height >= 64 && width <= MAX_SIDE && height <= MAX_SIDE;
}
}  // namespace

const char* GameArguments::Usage() {
    return "usage: sixdice [--size WxH] [--data-dir DIR] [--headless] [--frame-stats] [--seed N]\n"
           "               [--autoplay] [--seconds N] [--screenshot PATH]\n";
}

std::optional<GameArguments> GameArguments::Parse(const std::vector<std::string>& args, std::string& error) {
    GameArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--size" && hasValue) {
            if (!ParseSize(args[++i], parsed.width, parsed.height)) {
                error = "--size wants WIDTHxHEIGHT, each 64 to 8192 pixels";
                return std::nullopt;
            }
        } else if (arg == "--data-dir" && hasValue) {
            parsed.dataDir = args[++i];
        } else if (arg == "--headless") {
            parsed.headless = true;
        } else if (arg == "--frame-stats") {
            parsed.frameStats = true;
        } else if (arg == "--autoplay") {
            parsed.autoplay = true;
        } else if (arg == "--seconds" && hasValue) {
            if (!ParseNumber(args[++i], parsed.seconds) || parsed.seconds <= 0.0) {
                error = "--seconds wants a positive number";
                return std::nullopt;
            }
        } else if (arg == "--screenshot" && hasValue) {
            parsed.screenshot = args[++i];
        } else if (arg == "--seed" && hasValue) {
            if (!ParseNumber(args[++i], parsed.seed)) {
                error = "--seed wants a whole number";
                return std::nullopt;
            }
        } else {
            error = "unknown or incomplete argument \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace sixdice::game
