/*
 * Adds an equal component to another entity by copying settings field by field, so a field added
 * to either class must be added here too or copies keep its default.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Entity.h"

namespace sixdice::render {

MeshRenderer& MeshRenderer::CopyTo(Entity& target) const {
    auto& copy = target.AddComponent<MeshRenderer>(mesh, material);
    copy.proxyMesh = proxyMesh;
    copy.farMesh = farMesh;
    copy.farBelowPixels = farBelowPixels;
    copy.castShadows = castShadows;
    copy.receiveShadows = receiveShadows;
    // The enabled state belongs to the component, not the constructor arguments, so it is carried
    // over separately.
    copy.SetEnabled(Enabled());
    return copy;
}

Outline& Outline::CopyTo(Entity& target) const {
    auto& copy = target.AddComponent<Outline>();
    copy.color = color;
    copy.widthPixels = widthPixels;
    copy.SetEnabled(Enabled());
    return copy;
}

}  // namespace sixdice::render
