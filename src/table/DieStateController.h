#pragma once

#include "platform/core/Component.h"

namespace sixdice {

class RigidBody;

// The die's replicated flags. Only what the die's physics uses is here so far: the shown and
// selected flags, and switching the physics off on a peer that does not simulate the die.
class DieStateController : public Component {
public:
    bool isVisible = false;
    bool isSelected = false;
    RigidBody* rb = nullptr;

    void DisablePhysics();

protected:
    void Start() override;
};

}  // namespace sixdice
