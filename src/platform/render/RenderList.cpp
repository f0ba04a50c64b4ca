/*
 * Turns a scene into flat lists of draw and text commands. Collect settles the main camera first,
 * because the layer test and the choice of mesh detail both depend on it. It then walks the
 * entities once, taking the light and, from entities on layers the camera draws, their mesh and
 * text.
 */
#include "platform/render/RenderList.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/WorldText.h"

namespace sixdice::render {

namespace {

// The orthographic camera shows every unit at the same size; the model may scale it.
float MeshUnitPixels(const Camera& camera, const Mat4& model) {
    // orthographicSize is half the view's height: 1080 pixels at size 9 give 60 a unit, and a
    // model scaled by 2 gives 120. The floor keeps a size of zero from dividing by zero.
    const float pixelsPerWorldUnit = camera.screenSize.y / (2.0f * std::max(camera.orthographicSize, 1e-6f));
    // Only the x axis is measured, which speaks for the whole mesh when its scale is uniform.
    return pixelsPerWorldUnit * glm::length(Vec3(model[0]));
}

}  // namespace

void RenderList::Collect(const Scene& scene) {
    camera = Camera::Main(scene);
    light = nullptr;
    draws.clear();
    texts.clear();
    for (const auto& entity : scene.Entities()) {
        if (entity->IsDestroyed() || !entity->ActiveInHierarchy()) {
            continue;
        }
        const auto* sun = entity->GetComponent<DirectionalLight>();
        // The first enabled light in entity order wins. This runs before the layer test, so a
        // light on a layer the camera leaves out still counts.
        if (sun != nullptr && sun->Enabled() && light == nullptr) {
            light = sun;
            lightDirection = glm::normalize(entity->Forward());
        }
        const auto* renderer = entity->GetComponent<MeshRenderer>();
        if (camera != nullptr && !camera->Draws(entity->layer)) {
            continue;
        }
        const auto* text = entity->GetComponent<WorldText>();
        const bool drawMesh = renderer != nullptr && renderer->Enabled() && renderer->mesh;
        const bool drawText = text != nullptr && text->Enabled() && !text->text.empty();
        if (!drawMesh && !drawText) {
            continue;
        }
        const Mat4 model = entity->LocalToWorld();
        if (drawMesh) {
            DrawCommand command;
            // Without a camera there is no pixel size to compare, so the detailed mesh stays.
            command.mesh = renderer->farMesh && camera != nullptr &&
                                   MeshUnitPixels(*camera, model) < renderer->farBelowPixels
                               ? renderer->farMesh
                               : renderer->mesh;
            command.proxyMesh = renderer->proxyMesh ? renderer->proxyMesh : renderer->mesh;
            command.material = &renderer->material;
            command.model = model;
            command.castShadows = renderer->castShadows;
            command.receiveShadows = renderer->receiveShadows;
            if (const auto* outline = entity->GetComponent<Outline>();
                outline != nullptr && outline->Enabled()) {
                command.outlined = true;
                command.outlineColor = outline->color;
                command.outlineWidthPixels = outline->widthPixels;
            }
            draws.push_back(command);
        }
        if (drawText) {
            texts.push_back(TextCommand{text, model});
        }
    }
}

}  // namespace sixdice::render
