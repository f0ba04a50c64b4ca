#pragma once

#include <string>

namespace sixdice {

// A text target the statistics page writes into; the interface draws whatever it holds.
struct TextLabel {
    std::string text;
};

}  // namespace sixdice
