#pragma once

#include <string>

#include "platform/core/Component.h"
#include "ui/common/LifetimeToken.h"
#include "ui/menus/NetworkMode.h"

namespace sixdice {

class CanvasPage;
class CustomGamePageHandler;
class ILocalMatchMaker;
class LookingForGamePage;
class TextField;
class MultiplayerPageTabManager;

// The LAN tab: host quick, host custom or join, then wait on the waiting page. Leaving the tab or closing the
// page stops whatever hosting or listening is going on.
class LanGameUIManager : public Component {
public:
    static constexpr const char* HOSTING_TITLE = "Waiting For Opponent";
    static constexpr const char* JOINING_TITLE = "Looking For Game";

    MultiplayerPageTabManager* multiplayerPageTabManager = nullptr;
    CanvasPage* canvasPage = nullptr;
    ILocalMatchMaker* localMatchMaker = nullptr;
    CustomGamePageHandler* customGamePage = nullptr;
    LookingForGamePage* lookingForGamePage = nullptr;

    void HandleQuickButtonClick();
    void HandleJoinButtonClick();
    // Join the host the person typed the address of.
    void HandleJoinAddressClick(const std::string& address);
    // Host a custom game: the custom-game page, whose close comes back here.
    void HandleCustomButtonClick();
    void HandleNetworkModeSelect(NetworkMode mode);
    void HandlePageClose();

protected:
    void Start() override;

private:
    void ShowWaitingPage(const char* title);
    void StopNetworking();

    LifetimeToken lifetime_;
};

}  // namespace sixdice
