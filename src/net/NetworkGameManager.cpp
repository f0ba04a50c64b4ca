/*
 * Drives a session from relay match to running game. StartHost and StartClient record the match in
 * matchInfo before connecting, and on the server OnServerConnect later reads it to unlist that
 * match, so a relay match has to be hosted through these overloads. The second seated connection
 * also starts a task that holds the game back until the seated connections are ready. The stop and
 * disconnect overrides let the base class finish first and then raise a Signal for listeners.
 */
#include "net/NetworkGameManager.h"

#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/NetworkConfig.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkConnection.h"

namespace sixdice {

// A non-null matchMaker doubles as the mark that the service was started, so a repeated call
// returns without starting it again.
void NetworkGameManager::StartMatchMaker() {
    if (matchMaker != nullptr) {
        return;
    }
    if (relayService == nullptr) {
        Log::Error("No relay match service is installed; internet matches cannot be made");
        return;
    }
    matchMaker = relayService;
    matchMaker->StartService();
}

void NetworkGameManager::StopMatchMaker() {
    if (matchMaker == nullptr) {
        return;
    }
    matchMaker->StopService();
    // Only the handle is cleared; relayService stays set, so StartMatchMaker can start the same
    // service again.
    matchMaker = nullptr;
}

NetworkClient* NetworkGameManager::StartHost(const MatchInfo& match) {
    matchInfo = match;
    // A game alone before this one left room for one.
    matchSize = NetworkConfig::Internet().matchSize;
    return NetworkManager::StartHost(match.endpoint);
}

NetworkClient* NetworkGameManager::StartClient(const MatchInfo& match) {
    matchInfo = match;
    return NetworkManager::StartClient(match.endpoint);
}

void NetworkGameManager::OnServerAddPlayer(NetworkConnection& connection, int playerControllerId) {
    Entity* player = Instantiate(playerTemplateId);
    if (player == nullptr) {
        Log::Error("Cannot add a player: no player template is registered as \"" + playerTemplateId + "\"");
        return;
    }
    if (auto* dicePlayer = player->GetComponent<DicePlayer>()) {
        // Connection 0 is taken as the host's own. Connection 0 with controller 0 becomes Player;
        // connection 1 with controller 0, or connection 0 with controller 1, becomes Opponent.
        const bool hostsOwnFirst = connection.ConnectionId() == 0 && playerControllerId == 0;
        dicePlayer->playerType.Set(hostsOwnFirst ? PlayerType::Player : PlayerType::Opponent);
    } else {
        Log::Error("The player template \"" + playerTemplateId + "\" has no DicePlayer");
    }
    if (Server() == nullptr || !Server()->AddPlayerForConnection(connection, *player, playerControllerId)) {
        // An entity that got no seat would otherwise stay in the scene with no connection behind
        // it.
        GetScene().Destroy(*player);
    }
}

void NetworkGameManager::OnStartClient(NetworkClient& client) {
    NetworkManager::OnStartClient(client);
    if (NetworkConnection* connection = client.Connection()) {
        m_DidStartClient.Invoke(*connection);
    }
}

void NetworkGameManager::OnStopClient() {
    NetworkManager::OnStopClient();
    m_DidClientStop.Invoke();
}

void NetworkGameManager::OnStopHost() {
    NetworkManager::OnStopHost();
    m_DidHostStop.Invoke();
}

void NetworkGameManager::OnServerDisconnect(NetworkConnection& connection) {
    NetworkManager::OnServerDisconnect(connection);
    m_OnServerTimeout.Invoke();
}

void NetworkGameManager::OnClientDisconnect(NetworkConnection& connection) {
    NetworkManager::OnClientDisconnect(connection);
    m_OnClientTimeout.Invoke();
}

void NetworkGameManager::OnServerConnect(NetworkConnection& connection) {
    NetworkManager::OnServerConnect(connection);
    // With one connection seated there is nobody to play yet, and a third must not start another
    // wait, so only a count of exactly two goes on.
    if (Server() == nullptr || Server()->SeatedConnections().size() != 2) {
        return;
    }
    StartTask(_WaitForAllConnections(), "_WaitForAllConnections");
    // Null unless the relay match-maker was started, and then there is no listing to take down.
    // The game's start does not depend on the answer, which is only logged.
    if (matchMaker != nullptr) {
        matchMaker->SetMatchAttributes(matchInfo.networkId, false, matchInfo.domain,
                                       [this](bool success, const std::string& extendedInfo) {
                                           HandleSetMatchAttributes(success, extendedInfo);
                                       });
    }
}

void NetworkGameManager::HandleSetMatchAttributes(bool success, const std::string& extendedInfo) {
    if (success) {
        Log::Info("Unlisted match: " + extendedInfo);
    } else {
        Log::Error("Failed to unlist match: " + extendedInfo);
    }
}

FrameTask NetworkGameManager::_WaitForAllConnections() {
    co_await WaitUntil([this] {
        // The server is looked up afresh on each check because it can go away during the wait;
        // without one the answer is false and the wait goes on.
        bool allReady = Server() != nullptr;
        if (allReady) {
            for (const NetworkConnection* connection : Server()->SeatedConnections()) {
                allReady = allReady && connection->IsReady();
            }
        }
        Log::Info(std::string("All Connections Ready: ") + (allReady ? "True" : "False"));
        return allReady;
    });
    if (GameCreator::singleton != nullptr) {
        GameCreator::singleton->StartMultiplayerGame();
    }
}

}  // namespace sixdice
