/*
 * Saves an RGBA image as an 8-bit PNG through libpng. WritePng checks the image, opens the file
 * and owns it, while WriteRows drives libpng and owns its structs; both release what they hold on
 * every return. Any failure gives false and a logged reason.
 */
#include "platform/render/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/Log.h"

namespace sixdice::render {

namespace {

struct FileCloser {
    // The result of fclose is dropped here, which is why WritePng flushes and checks before the
    // file closes.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every return from WriteRows; info is still null when only the first struct could be
    // made.
    ~PngWriteState() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

bool WriteRows(const Image& image, std::FILE* file) {
    PngWriteState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr) {
        return false;
    }
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr) {
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // libpng asks for mutable row pointers even when it only reads them, so the rows point
        // straight into the image without a copy.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.Pixel(0, y));
    }
    // libpng reports failures by longjmp; nothing with a destructor lives between here and the calls.
    if (setjmp(png_jmpbuf(state.png))) {
        // Reached when a libpng call below fails: setjmp then returns a second time, with a
        // nonzero value, and this ordinary return frees the rows and structs.
        return false;
    }
    png_init_io(state.png, file);
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);
    png_write_image(state.png, rows.data());
    png_write_end(state.png, nullptr);
    return true;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path) {
    if (!image.IsWhole()) {
        Log::Error("Screenshot: no frame to save to " + path);
        return false;
    }
    // Opening with "wb" empties an existing file, so the image is checked first and a bad one
    // leaves the old file alone.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        Log::Error("Screenshot: cannot open " + path + " for writing");
        return false;
    }
    if (!WriteRows(image, file.get())) {
        Log::Error("Screenshot: writing the PNG failed: " + path);
        return false;
    }
    // Bytes may still sit in the stdio buffer after libpng finishes, so a full disk may show up
    // only here.
    if (std::fflush(file.get()) != 0) {
        Log::Error("Screenshot: writing the PNG failed: " + path);
        return false;
    }
    return true;
}

}  // namespace sixdice::render
