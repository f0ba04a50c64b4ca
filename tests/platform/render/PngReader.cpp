/*
 * Decodes a PNG file through libpng's simplified read API into an Image, and gives an empty Image
 * when either read step fails.
 */
#include "PngReader.h"

#include <png.h>

namespace sixdice::render {

Image ReadPngForTest(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return image;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE depends on the format, so that is set first: 3x2 RGBA takes 24 bytes.
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        return Image{};
    }
    return image;
}

}  // namespace sixdice::render
