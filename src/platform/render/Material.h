#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace sixdice::render {

// Procedural surface drawn by the shader from the object-space position, so no art files are needed.
enum class SurfacePattern {
    Solid,
    Marble,   // veins of patternColor through the main colour
    TwoTone,  // main colour on one half of the object, patternColor on the other, soft seam
    Wood,     // rings and grain along the object's x axis
    Felt,     // fine fibre noise
};

// A surface look, copied by value: a renderer's material is its own, as an edited copy must not change
// every object that started from the same look.
struct Material {
    static constexpr std::string_view EMISSION_KEYWORD = "_EMISSION";
    static constexpr std::string_view COLOR_PROPERTY = "_Color";
    static constexpr std::string_view EMISSION_COLOR_PROPERTY = "_EmissionColor";
    static constexpr std::string_view PAINT_COLOR_PROPERTY = "_PaintColor";
    static constexpr std::string_view PATTERN_COLOR_PROPERTY = "_PatternColor";

    Vec4 color{1.0f};                            // sRGB main colour; multiplies the texture
    Vec4 paintColor{0.08f, 0.08f, 0.08f, 1.0f};  // sRGB colour of painted vertices (pips)
    Vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};  // added light while the emission keyword is on
    bool emissionEnabled = false;
    TextureHandle texture;
    float gloss = 0.4f;     // 0 matte .. 1 sharp bright highlight
    float metallic = 0.0f;  // 0 dielectric .. 1 metal: highlights take the surface colour
    SurfacePattern pattern = SurfacePattern::Solid;
    Vec4 patternColor{1.0f};
    float patternScale = 1.0f;  // pattern features per object-space unit

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Unknown names log a warning and change nothing.
    void SetColor(std::string_view property, const Vec4& value);
    Vec4 GetColor(std::string_view property) const;
    bool HasProperty(std::string_view property) const;
};

}  // namespace sixdice::render
