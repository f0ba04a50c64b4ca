#pragma once

#include <string>

#include "platform/core/Component.h"

namespace sixdice {

class NetworkManager;

// The session's developer overlay: one line on what the session manager is doing, for whoever draws
// it. A game may switch it off once its players are at the table.
class NetworkManagerHud : public Component {
public:
    bool showGUI = true;
    NetworkManager* manager = nullptr;

    // Empty while switched off or while no session runs.
    std::string StatusText() const;
};

}  // namespace sixdice
