#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/render/RenderTypes.h"

struct _TTF_Font;

namespace sixdice::render {

struct FontConfig {
    std::string regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// Turns a line of UTF-8 text into white pixels with coverage in alpha (tinted when drawn).
// A font that cannot be opened is logged once and its text comes out empty.
class TextRasterizer {
public:
    explicit TextRasterizer(FontConfig config = {});
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    Image Render(const std::string& text, int pixelSize, bool bold);
    bool Available() const { return ready_; }

private:
    _TTF_Font* Font(int pixelSize, bool bold);

    FontConfig config_;
    bool ready_ = false;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
    std::map<bool, bool> reportedMissing_;
};

}  // namespace sixdice::render
