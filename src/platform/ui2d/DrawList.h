#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace sixdice::ui2d {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// Window pixels, origin at the top left, y down.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

enum class TextAlign { Left, Center, Right };

// What the interface asks the renderer to draw this frame, back to front. The interface decides where
// things go; the renderer only draws them.
struct DrawItem {
    enum class Kind { Box, Text, Image, Model };
    Kind kind = Kind::Box;
    Rect rect;
    Color color;
    float cornerRadius = 0.0f;  // Box and Image
    std::string text;           // Text: laid out inside rect, vertically centred
    float fontSize = 16.0f;     // Text, in window pixels
    TextAlign align = TextAlign::Center;
    std::string imageId;  // Image: a texture the renderer knows by this name; Model: a model's name
    Quat modelRotation = IdentityQuat();  // Model: how the model is turned, seen from the front
};

struct DrawList {
    std::vector<DrawItem> items;
    void Clear() { items.clear(); }
};

}  // namespace sixdice::ui2d

namespace sixdice::ui2d {

inline bool operator==(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Component by component, as a tint works.
inline Color operator*(const Color& a, const Color& b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace sixdice::ui2d
