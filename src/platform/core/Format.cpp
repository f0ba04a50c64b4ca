/*
 * Fills placeholders in one pass from left to right, so braces inside an inserted argument are not
 * expanded again.
 */
#include "platform/core/Format.h"

#include <cctype>

namespace sixdice {

std::string FormatIndexedStrings(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
                index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            // With one argument "{0}" is replaced, while "{1}", "{}" and an unclosed "{0" fail
            // this test. Then just the brace is copied and the scan goes on right behind it.
            if (digits && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
                out += args[index];
                i = j + 1;
                continue;
            }
        }
        out += pattern[i];
        ++i;
    }
    return out;
}

}  // namespace sixdice
