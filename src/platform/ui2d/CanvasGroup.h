#pragma once

#include "platform/core/Component.h"

namespace sixdice::ui2d {

// Fades and locks a whole subtree: alphas multiply down nested groups, and either switch turns off
// everything below it.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace sixdice::ui2d
