#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/netfw/UdpBroadcastSocket.h"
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
// it. A host that cannot listen, or a joiner that cannot listen for hosts, stops and says so on the
// waiting page instead of waiting for nobody.
class LocalMatchMakerLink final : public Component, public ILocalMatchMaker {
public:
    static constexpr const char* HOST_FAILED_TITLE = "Cannot Host A Game";
    static constexpr const char* JOIN_FAILED_TITLE = "Cannot Look For Games";
    static constexpr const char* ANNOUNCE_FAILED_TITLE = "Game Not Announced";
    static constexpr const char* NO_GAME_TITLE = "No Game Found";
    static constexpr const char* BAD_ADDRESS_TITLE = "Not A Host Address";
    static constexpr const char* NO_NETWORK_ADDRESS = "No local network address";
    // How long a join looks for an announced game before it gives up and offers to try again.
    static constexpr double JOIN_TIMEOUT_SECONDS = 15.0;

    LocalMatchMaker* localMatchMaker = nullptr;
    NetworkGameManager* networkGameManager = nullptr;
    MyNetworkDiscovery* myNetworkDiscovery = nullptr;
    // The waiting page's title; the menu writes it right after hosting or joining.
    ui2d::TextLabel* waitingTitle = nullptr;
    // The waiting page's Retry button, shown once a join found nothing.
    Entity* retryButton = nullptr;
    // The waiting page's "Please wait", and its line with the address a hosted game is joined at.
    Entity* waitingText = nullptr;
    ui2d::TextLabel* hostAddress = nullptr;
    // This device's addresses on its local networks.
    std::function<std::vector<std::string>()> localAddresses = LocalNetworkAddresses;

    void HostLocalGame() override;
    void JoinLocalGame() override;
    void StopNetworking() override;
    void JoinGameAt(const std::string& address) override;
    // After a join that found nothing: look again, on the same waiting page.
    void RetryJoin();

protected:
    void Start() override;
    void Update() override;

private:
    bool Linked() const;
    void ShowWaiting(bool waiting, const std::string& address);
    FrameTask _ShowProblem(std::string title);
    FrameTask _GiveUpJoining();

    bool gameStarted_ = false;
    bool hosting_ = false;
    // The address of the last join by address; empty for a join by announcement.
    std::string joinedAddress_;
    // The game creator's Signal outlives this component; its listener checks this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
}  // namespace sixdice
