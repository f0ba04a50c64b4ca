#pragma once

#include "platform/core/Component.h"
#include "rules/DieFace.h"

namespace sixdice {

// A die that is nothing but its face: for tools, bots and tests that score values without a table.
class PlainDie final : public Component, public DieFace {
public:
    PlainDie(int index, int value) {
        indexInGroup = index;
        dieValue = value;
    }
};

}  // namespace sixdice
