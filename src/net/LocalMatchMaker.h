#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace sixdice {

class MyNetworkDiscovery;
class NetworkGameManager;

// Hosting and joining a game on the local network, next to the session manager and discovery.
class LocalMatchMaker : public Component {
public:
    static inline std::string DEFAULT_ADDRESS = "localhost";
    static inline int DEFAULT_PORT = 7777;

    NetworkGameManager* networkGameManager = nullptr;
    MyNetworkDiscovery* myNetworkDiscovery = nullptr;

    void HostLocalGame();
    void JoinLocalGame();
    void StopNetworking();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void FindNeighbours();

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace sixdice
