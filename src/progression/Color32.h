#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sixdice {

// A colour as four bytes: red, green, blue, alpha.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Color32&, const Color32&) = default;

    // "#RRGGBB" or "#RRGGBBAA", as authored data writes colours; nothing for any other text.
    static std::optional<Color32> FromHex(std::string_view text);
};

}  // namespace sixdice
