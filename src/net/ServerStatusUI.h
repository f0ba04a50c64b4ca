#pragma once

#include "platform/core/Component.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

class ServerStatus;

// "{0} Players Online" from the latest server status, every frame, or that the service cannot be reached.
class ServerStatusUI : public Component {
public:
    static constexpr const char* PLAYERS_ONLINE_TEXT = "{0} Players Online";
    static constexpr const char* SERVICE_UNREACHABLE_TEXT = "Cannot reach the game service.";

    ServerStatus* serverStatus = nullptr;
    ui2d::TextLabel* activePlayersText = nullptr;

protected:
    void Update() override;
};

}  // namespace sixdice
