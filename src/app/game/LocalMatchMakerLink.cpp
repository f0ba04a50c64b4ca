#include "app/game/LocalMatchMakerLink.h"

#include "match/NetworkConfig.h"
#include "net/LocalMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice::game {

bool LocalMatchMakerLink::Linked() const {
    if (localMatchMaker == nullptr || networkGameManager == nullptr || myNetworkDiscovery == nullptr) {
        Log::Error("LocalMatchMakerLink: LAN play is not set up on this device");
        return false;
    }
    return true;
}

void LocalMatchMakerLink::HostLocalGame() {
    if (!Linked()) {
        return;
    }
    networkGameManager->matchSize = NetworkConfig::Wifi().matchSize;
    localMatchMaker->HostLocalGame();
    if (networkGameManager->IsNetworkActive()) {
        return;
    }
    Log::Error("LAN: cannot host a game on port " + std::to_string(LocalMatchMaker::DEFAULT_PORT) +
               "; another program holds it");
    // Announcing a host that is not there would only draw joiners to nothing.
    myNetworkDiscovery->StopBroadcast();
    StartTask(_ShowProblem(HOST_FAILED_TITLE), "_ShowProblem");
}

void LocalMatchMakerLink::JoinLocalGame() {
    if (!Linked()) {
        return;
    }
    localMatchMaker->JoinLocalGame();
    if (myNetworkDiscovery->Running()) {
        return;
    }
    Log::Error("LAN: cannot listen for hosts on UDP port " +
               std::to_string(myNetworkDiscovery->broadcastPort));
    StartTask(_ShowProblem(JOIN_FAILED_TITLE), "_ShowProblem");
}

void LocalMatchMakerLink::StopNetworking() {
    StopAllTasks();
    if (Linked()) {
        localMatchMaker->StopNetworking();
    }
}

FrameTask LocalMatchMakerLink::_ShowProblem(std::string title) {
    // The menu titles the waiting page as it opens, after this call returns.
    co_await EndOfFrame();
    if (waitingTitle != nullptr) {
        waitingTitle->text = std::move(title);
    }
}

}  // namespace sixdice::game
