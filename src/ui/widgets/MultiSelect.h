#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

namespace ui2d {
class Button;
}

using MyOnSelect = Signal<int>;

// A row of buttons of which one is the chosen one: the first image inside the chosen button (its
// highlight) is on, the others' are off. Listeners of m_OnSelect apply the choice.
class MultiSelect : public Component {
public:
    std::vector<ui2d::Button*> buttons;
    int activeButtonIndex = 0;
    MyOnSelect m_OnSelect;

    void Select(int index);
};

}  // namespace sixdice
