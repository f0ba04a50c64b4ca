#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "platform/render/RenderTypes.h"

namespace sixdice {

class CameraRigController;
class Entity;

// Raised with the real die whose phantom was tapped.
using DieClickEvent = Signal<Entity*>;

// Taps on the 3D world: a tap on a die in the play area becomes m_DieClicked with the real die, and
// otherwise a tap on a menu die makes it hop. Taps are dropped while the camera moves or a page is
// open or moving.
class ClickHandler : public Component {
public:
    CameraRigController* cameraRigController = nullptr;
    DieClickEvent m_DieClicked;

    static ClickHandler* singleton;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

// The ray through this frame's press of the primary pointer, when there was one and taps on the
// world count now (the camera is still and no page is open or moving).
std::optional<render::Ray> PointerRayThisFrame(const Scene& scene, const CameraRigController* rig);

}  // namespace sixdice
