/*
 * Holds the input the game reads, falling back to a static idle one so Current never hands out
 * null.
 */
#include "platform/input/PointerInput.h"

namespace sixdice::input {

namespace {
PointerInput idleInput;
PointerInput* currentInput = &idleInput;
}  // namespace

PointerInput& PointerInput::Current() {
    return *currentInput;
}

void PointerInput::SetCurrent(PointerInput* input) {
    currentInput = input != nullptr ? input : &idleInput;
}

void PointerInput::Feed(const ui2d::PointerEvent& event) {
    if (event.pointerId != PRIMARY_POINTER) {
        return;
    }
    // Releases move the position too; only Down raises the flag, which lasts until BeginFrame.
    primaryPosition_ = event.position;
    if (event.type == ui2d::PointerEvent::Type::Down) {
        primaryDown_ = true;
    }
}

}  // namespace sixdice::input
