#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sixdice {

// Fills "{0}", "{1}", ... placeholders, the form the game's quoted log texts are written in.
// A placeholder with no matching argument is left as it stands.
std::string FormatIndexedStrings(std::string_view pattern, const std::vector<std::string>& args);

template <class... Args>
std::string FormatIndexed(std::string_view pattern, const Args&... args) {
    std::vector<std::string> texts;
    texts.reserve(sizeof...(Args));
    (
        [&] {
            std::ostringstream out;
            out << args;
            texts.push_back(out.str());
        }(),
        ...);
    return FormatIndexedStrings(pattern, texts);
}

}  // namespace sixdice
