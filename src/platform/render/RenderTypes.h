#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace sixdice::render {

// Handles are plain ids; 0 is "none". A handle outlives nothing: destroying the renderer ends them all.
struct MeshHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const MeshHandle&) const = default;
};

struct TextureHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// paint 0 takes the material's main colour, 1 its paint colour (die pips, board lettering).
struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    float paint = 0.0f;
};

// Triangles wind counter-clockwise seen from outside: cross(b - a, c - a) points out of the surface.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    size_t TriangleCount() const { return indices.size() / 3; }
    // Why the mesh cannot be drawn (no vertices, a partial triangle, an index out of range), or null.
    const char* Problem() const;
    // Appends another mesh, moved and turned by `transform` (normals follow).
    void Append(const MeshData& other, const Mat4& transform = Mat4(1.0f));
};

// 8-bit RGBA pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
    // Has every pixel its size promises.
    bool IsWhole() const { return !Empty() && rgba.size() >= static_cast<size_t>(width) * height * 4; }
    const std::uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// sRGB colour from 8-bit channels, as colours are authored.
constexpr Vec4 Rgba8(int r, int g, int b, int a = 255) {
    return Vec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

}  // namespace sixdice::render
