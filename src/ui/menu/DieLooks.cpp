/*
 * Translates a catalogue die's look into a render material and a pair of meshes, near and far.
 * Materials are built afresh on each call, while meshes are cached by shape, so dice that differ
 * only in colour share them. Both Apply overloads draw on the same two steps, one for a die in the
 * scene and one for a model shown in the interface.
 */
#include "ui/menu/DieLooks.h"

#include "platform/core/Entity.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SetPieces.h"
#include "platform/ui2d/ModelView.h"
#include "progression/CollectibleDie.h"

namespace sixdice {

namespace {
Vec4 ToColor(const Color32& c) {
    return render::Rgba8(c.r, c.g, c.b, c.a);
}
}  // namespace

DieLooks::DieLooks(render::Renderer& renderer, const render::DieFaceLayout& faces, float dieSize)
    : renderer_(renderer), faces_(faces), dieSize_(dieSize) {}

render::Material DieLooks::MaterialFor(const DieMaterial& look) {
    render::Material material;
    material.color = ToColor(look.bodyColor);
    material.patternColor = ToColor(look.secondaryColor);
    material.paintColor = ToColor(look.pipColor);
    material.patternScale = look.patternScale;
    material.gloss = look.gloss;
    material.metallic = look.metal;
    // The catalogue's pattern type is mapped case by case to the renderer's own. A pattern added
    // to the catalogue needs a case here, or the material keeps its default pattern.
    switch (look.pattern) {
        case DieBodyPattern::Solid:
            material.pattern = render::SurfacePattern::Solid;
            break;
        case DieBodyPattern::TwoTone:
            material.pattern = render::SurfacePattern::TwoTone;
            break;
        case DieBodyPattern::Marbled:
            material.pattern = render::SurfacePattern::Marble;
            break;
    }
    if (look.emission > 0.0f) {
        // The strength scales red, green and blue but not alpha: a strength of 2 doubles the three
        // channels and alpha stays 1. At zero or below, the keyword is not enabled here.
        material.emissionColor = Vec4(Vec3(ToColor(look.emissionColor)) * look.emission, 1.0f);
        material.EnableKeyword(render::Material::EMISSION_KEYWORD);
    }
    return material;
}

// Returns the cached pair for the die's shape, creating both meshes on the first request. The
// reference stays valid as more shapes are added, since std::map doesn't move its elements.
const DieLooks::ShapeMeshes& DieLooks::MeshesFor(const CollectibleDie& die) {
    // The floats are compared exactly, so even a tiny difference in either radius makes a new pair
    // of meshes. The die size is not in the key because it is fixed for the life of this object.
    const std::pair<float, float> key{die.mesh.cornerRadius, die.mesh.pipRadius};
    const auto found = meshes_.find(key);
    if (found != meshes_.end()) {
        return found->second;
    }
    render::DieMeshOptions options;
    options.size = dieSize_;
    options.cornerRadius = die.mesh.cornerRadius;
    options.pipRadius = die.mesh.pipRadius;
    const ShapeMeshes meshes{renderer_.CreateMesh(render::BuildDieMesh(faces_, options)),
                             renderer_.CreateMesh(render::BuildDieMesh(faces_, options.FarDetail()))};
    return meshes_.emplace(key, meshes).first->second;
}

render::MeshHandle DieLooks::MeshFor(const CollectibleDie& die) {
    return MeshesFor(die).near;
}

void DieLooks::SetMeshes(render::MeshRenderer& renderer, const CollectibleDie& die) {
    const ShapeMeshes& meshes = MeshesFor(die);
    renderer.mesh = meshes.near;
    renderer.farMesh = meshes.far;
    renderer.farBelowPixels = render::FAR_DIE_BELOW_PIXELS;
}

void DieLooks::Apply(Entity& root, const CollectibleDie& die) {
    if (auto* renderer = root.GetComponentInChildren<render::MeshRenderer>(true)) {
        SetMeshes(*renderer, die);
        renderer->material = MaterialFor(die.material);
    }
}

void DieLooks::Apply(ui2d::ModelView& view, const CollectibleDie& die) {
    renderer_.SetUiModel(view.modelId, MeshFor(die), MaterialFor(die.material));
}

}  // namespace sixdice
