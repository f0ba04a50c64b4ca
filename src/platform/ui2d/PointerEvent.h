#pragma once

#include "platform/core/Math.h"

namespace sixdice::ui2d {

// One pointer change in window pixels (origin top left, y down). The mouse is pointer 0; touches carry
// their finger index, so the same code serves both.
struct PointerEvent {
    enum class Type { Down, Up, Move };
    Type type = Type::Down;
    Vec2 position{0.0f};
    int pointerId = 0;
};

}  // namespace sixdice::ui2d
