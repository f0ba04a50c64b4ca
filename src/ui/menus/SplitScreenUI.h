#pragma once

#include "platform/core/Component.h"

namespace sixdice {

// The split-screen tab: two players share this device against each other.
class SplitScreenUI : public Component {
public:
    void HandleCreateButtonClick();
};

}  // namespace sixdice
