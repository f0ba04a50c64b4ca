/*
 * Parses a hash-prefixed hex colour into four bytes, two digits at a time, and refuses the whole
 * text at the first bad digit.
 */
#include "progression/Color32.h"

namespace sixdice {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
}  // namespace

std::optional<Color32> Color32::FromHex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return std::nullopt;
    }
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // Seven characters give three rounds, leaving alpha at 255, and nine give four. "#FF8000"
    // becomes 255, 128, 0, 255.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int high = HexDigit(text[1 + i * 2]);
        const int low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Color32{bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace sixdice
