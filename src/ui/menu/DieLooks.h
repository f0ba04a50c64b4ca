#pragma once

#include <map>
#include <utility>

#include "platform/render/DieMesh.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {

class CollectibleDie;
class Entity;
struct DieMaterial;

namespace render {
class MeshRenderer;
class Renderer;
}  // namespace render

namespace ui2d {
class ModelView;
}

// Turns catalogue looks into what the renderer draws: a material per look and a die mesh per shape,
// each shape's mesh made once.
class DieLooks {
public:
    DieLooks(render::Renderer& renderer, const render::DieFaceLayout& faces, float dieSize);

    static render::Material MaterialFor(const DieMaterial& look);
    render::MeshHandle MeshFor(const CollectibleDie& die);
    // The die's mesh, and its far mesh for where it is small on screen.
    void SetMeshes(render::MeshRenderer& renderer, const CollectibleDie& die);
    // Gives the first mesh renderer among the entity and its descendants the die's mesh and material.
    void Apply(Entity& root, const CollectibleDie& die);
    // Gives an interface element's model the die's mesh and material.
    void Apply(ui2d::ModelView& view, const CollectibleDie& die);

private:
    render::Renderer& renderer_;
    render::DieFaceLayout faces_;
    float dieSize_;
    struct ShapeMeshes {
        render::MeshHandle near;
        render::MeshHandle far;
    };
    const ShapeMeshes& MeshesFor(const CollectibleDie& die);

    std::map<std::pair<float, float>, ShapeMeshes> meshes_;
};

}  // namespace sixdice
