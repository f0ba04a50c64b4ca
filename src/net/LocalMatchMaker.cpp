/*
 * Starts and stops games on the local network by driving two neighbouring components, the session
 * manager and network discovery. Hosting and joining both begin with StopNetworking, which finds
 * the neighbours and ends the earlier broadcast and session. A host then broadcasts and opens its
 * session, while a joining device only starts discovery as a client. When a game starts, the
 * listener set in Start ends the broadcast.
 */
#include "net/LocalMatchMaker.h"

#include "match/GameCreator.h"
#include "match/NetworkConfig.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Signal.h"
#include "rules/GameOptions.h"

namespace sixdice {

// Fills only the pointers that are still null, so one set beforehand is kept.
void LocalMatchMaker::FindNeighbours() {
    if (networkGameManager == nullptr) {
        networkGameManager = GetEntity().GetComponent<NetworkGameManager>();
    }
    if (myNetworkDiscovery == nullptr) {
        myNetworkDiscovery = GetEntity().GetComponent<MyNetworkDiscovery>();
    }
}

void LocalMatchMaker::Start() {
    FindNeighbours();
    if (GameCreator::singleton != nullptr) {
        // The game creator may go first at teardown, so the listener stays and checks this is alive.
        GameCreator::singleton->m_GameDidStart.AddListener([this, alive = alive](const GameOptions&) {
            if (*alive && myNetworkDiscovery != nullptr) {
                myNetworkDiscovery->StopBroadcast();
            }
        });
    }
}

void LocalMatchMaker::OnDestroy() {
    *alive = false;
}

void LocalMatchMaker::HostLocalGame() {
    StopNetworking();
    networkGameManager->networkAddress = DEFAULT_ADDRESS;
    networkGameManager->networkPort = DEFAULT_PORT;
    networkGameManager->matchSize = NetworkConfig::Wifi().matchSize;
    myNetworkDiscovery->Initialize();
    myNetworkDiscovery->StartAsServer();
    networkGameManager->StartHost();
}

void LocalMatchMaker::JoinLocalGame() {
    StopNetworking();
    networkGameManager->networkAddress = DEFAULT_ADDRESS;
    networkGameManager->networkPort = DEFAULT_PORT;
    myNetworkDiscovery->Initialize();
    myNetworkDiscovery->StartAsClient();
    if (GameCreator::singleton != nullptr) {
        GameCreator::singleton->AssignNextMultiplayerGame(GameOptions::LAN());
    }
}

void LocalMatchMaker::StopNetworking() {
    // Looked up here as well as in Start, so hosting and joining do not depend on Start having
    // run.
    FindNeighbours();
    myNetworkDiscovery->StopBroadcast();
    networkGameManager->StopHost();
}

}  // namespace sixdice
