/*
 * Holds the plain records that carry one frame from the scene's components to the code that draws
 * or compares it.
 */
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {
class Scene;
}

namespace sixdice::render {

class Camera;
class DirectionalLight;
class WorldText;

struct DrawCommand {
    MeshHandle mesh;
    // Collect puts the main mesh here when the renderer names no proxy, so it needs no fallback of
    // its own.
    MeshHandle proxyMesh;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    bool castShadows = true;
    bool receiveShadows = true;
    bool outlined = false;
    Vec4 outlineColor{1.0f};
    float outlineWidthPixels = 0.0f;
};

struct TextCommand {
    const WorldText* text = nullptr;
    Mat4 model{1.0f};
};

// What one frame draws, read from the scene's components. Pointers stay valid until the scene changes.
struct RenderList {
    Camera* camera = nullptr;
    // Null when no enabled light was found; lightDirection then keeps its previous value.
    const DirectionalLight* light = nullptr;
    Vec3 lightDirection{0.0f, -1.0f, 0.0f};
    std::vector<DrawCommand> draws;
    std::vector<TextCommand> texts;

    void Collect(const Scene& scene);
};

}  // namespace sixdice::render
