#pragma once

#include "platform/core/Math.h"
#include "platform/ui2d/PointerEvent.h"

namespace sixdice::input {

// What the 3D world reads of the pointer in this frame: whether the primary pointer (the mouse's left
// button or the first finger) went down, and where. Fed only with events the 2D interface did not
// take, so a tap on a button never reaches the table.
class PointerInput {
public:
    static constexpr int PRIMARY_POINTER = 0;

    // The input the game reads; an idle one until the app installs its own.
    static PointerInput& Current();
    static void SetCurrent(PointerInput* input);

    // Called at the start of every frame's event phase: a press counts for one frame only.
    void BeginFrame() { primaryDown_ = false; }
    void Feed(const ui2d::PointerEvent& event);

    bool GetPrimaryDown() const { return primaryDown_; }
    // Window pixels of the primary pointer's last press or move.
    Vec2 PrimaryPosition() const { return primaryPosition_; }

private:
    bool primaryDown_ = false;
    Vec2 primaryPosition_{0.0f};
};

}  // namespace sixdice::input
