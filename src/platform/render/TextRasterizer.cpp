/*
 * Turns one line of text into a tightly packed RGBA image by way of SDL_ttf. Render asks Font for
 * a cached font of the size and weight, draws with it, converts the surface to a fixed byte order
 * and copies it out row by row. Each step that fails ends in an empty image.
 */
#include "platform/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace sixdice::render {

TextRasterizer::TextRasterizer(FontConfig config) : config_(std::move(config)) {
    ready_ = TTF_Init() == 0;
    if (!ready_) {
        Log::Error(std::string("Text: SDL_ttf does not start: ") + TTF_GetError());
    }
}

TextRasterizer::~TextRasterizer() {
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    // Fonts are closed above because they must not outlive the library. Only a successful TTF_Init
    // is paired with a quit.
    if (ready_) {
        TTF_Quit();
    }
}

_TTF_Font* TextRasterizer::Font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    const auto found = fonts_.find(key);
    // A failed open is cached as null too, so the file is not tried again for that size and
    // weight.
    if (found != fonts_.end()) {
        return found->second;
    }
    const std::string& path = bold ? config_.boldPath : config_.regularPath;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    // The flag goes by weight, so a missing bold file is logged once however many sizes are asked
    // for.
    if (font == nullptr && !reportedMissing_[bold]) {
        reportedMissing_[bold] = true;
        Log::Error("Text: cannot open font " + path + ": " + TTF_GetError());
    }
    fonts_[key] = font;
    return font;
}

Image TextRasterizer::Render(const std::string& text, int pixelSize, bool bold) {
    Image image;
    if (!ready_ || text.empty()) {
        return image;
    }
    // Size 2 becomes 4 and 900 becomes 512, which also bounds the cache.
    TTF_Font* font = Font(std::clamp(pixelSize, 4, 512), bold);
    if (font == nullptr) {
        return image;
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) {
        Log::Warning(std::string("Text: cannot render a line: ") + TTF_GetError());
        return image;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < image.height; ++y) {
        // Rows are copied singly because the surface's pitch can be larger than width * 4, while
        // the image has no padding.
        std::memcpy(&image.rgba[static_cast<size_t>(y) * image.width * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(image.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace sixdice::render
