#pragma once

#include <string>

#include "platform/core/Component.h"
#include "ui/menus/ILocalMatchMaker.h"

namespace sixdice {

class LocalMatchMaker;
class MyNetworkDiscovery;
class NetworkGameManager;

namespace ui2d {
class TextLabel;
}

namespace game {

// The LAN menus' match-maker: the networking entity's LocalMatchMaker behind the interface's view of
// it. It also gives a LAN session room for two (a game alone before leaves room for one), and a host
// that cannot listen, or a joiner that cannot listen for hosts, stops and says so on the waiting page
// instead of waiting for nobody.
class LocalMatchMakerLink final : public Component, public ILocalMatchMaker {
public:
    static constexpr const char* HOST_FAILED_TITLE = "Cannot Host A Game";
    static constexpr const char* JOIN_FAILED_TITLE = "Cannot Look For Games";

    LocalMatchMaker* localMatchMaker = nullptr;
    NetworkGameManager* networkGameManager = nullptr;
    MyNetworkDiscovery* myNetworkDiscovery = nullptr;
    // The waiting page's title; the menu writes it right after hosting or joining.
    ui2d::TextLabel* waitingTitle = nullptr;

    void HostLocalGame() override;
    void JoinLocalGame() override;
    void StopNetworking() override;

private:
    bool Linked() const;
    FrameTask _ShowProblem(std::string title);
};

}  // namespace game
}  // namespace sixdice
