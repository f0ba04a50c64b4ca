#pragma once

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

class BoxCollider;
class CameraRigController;

// Makes a boxed 3D object on the "Clickable UI" layer a tap target. Each instance casts its own ray
// and fires only when the nearest clickable it meets is its own entity.
class ClickableCollider : public Component {
public:
    CameraRigController* cameraRigController = nullptr;
    Signal<> clickAction;
    BoxCollider* boxCollider = nullptr;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace sixdice
