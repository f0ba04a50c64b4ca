#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {
class Entity;
}

namespace sixdice::render {

// Draws a mesh at its entity's world transform. Drawn while enabled and the entity is active.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshHandle meshHandle, const Material& look) : mesh(meshHandle), material(look) {}

    MeshHandle mesh;
    MeshHandle proxyMesh;  // plainer mesh of the same shape for shadows and outlines; the mesh when unset
    // A plainer mesh drawn instead while one unit of the mesh covers fewer than `farBelowPixels`
    // pixels on screen: small on screen, the detail costs triangles nobody sees.
    MeshHandle farMesh;
    float farBelowPixels = 0.0f;
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;

    // Components cannot be copied in place; this adds an equal renderer to another entity (phantoms).
    MeshRenderer& CopyTo(Entity& target) const;
};

// Selection outline around the MeshRenderer on the same entity, drawn while this component is enabled.
class Outline : public Component {
public:
    Vec4 color{1.0f, 0.85f, 0.2f, 1.0f};  // sRGB
    float widthPixels = 4.0f;

    Outline& CopyTo(Entity& target) const;
};

}  // namespace sixdice::render
