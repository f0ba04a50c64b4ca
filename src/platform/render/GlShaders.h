#pragma once

#include <string>

namespace sixdice::render::shaders {

// Which lit program draws a surface: the shader is compiled once for each combination in use.
struct LitVariant {
    static constexpr int PATTERNS = 5;
    static constexpr int SHADOW_MODES = 3;
    static constexpr int COUNT = PATTERNS * SHADOW_MODES * 2 * 2;

    int pattern = 0;     // the material's SurfacePattern: 0 solid, 1 marble, 2 two-tone, 3 wood, 4 felt
    int shadowMode = 0;  // 0 unshadowed, 1 one filtered tap, 2 nine filtered taps
    bool textured = false;
    bool metallic = false;  // the metal's sheen; plain surfaces skip its terms

    int Index() const {
        return ((pattern * SHADOW_MODES + shadowMode) * 2 + (textured ? 1 : 0)) * 2 + (metallic ? 1 : 0);
    }
};

extern const char* const LIT_VERTEX;
std::string LitFragmentSource(const LitVariant& variant);
extern const char* const SHADOW_VERTEX;
extern const char* const SHADOW_FRAGMENT;
extern const char* const OUTLINE_VERTEX;
extern const char* const FLAT_FRAGMENT;
extern const char* const UI_VERTEX;
// What an interface quad shows: a flat box, an image, text (the texture's alpha) or the vignette, and
// whether its corners are rounded (boxes and images only).
enum class UiMode { Box = 0, Image = 1, Text = 2, Vignette = 3 };
struct UiVariant {
    static constexpr int COUNT = 4 * 2;

    UiMode mode = UiMode::Box;
    bool rounded = false;

    int Index() const { return static_cast<int>(mode) * 2 + (rounded ? 1 : 0); }
};
std::string UiFragmentSource(const UiVariant& variant);

}  // namespace sixdice::render::shaders
