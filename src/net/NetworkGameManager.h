#pragma once

#include <string>

#include "net/RelayMatchService.h"
#include "platform/core/Signal.h"
#include "platform/netfw/NetworkManager.h"

namespace sixdice {

using DidStartClientEvent = Signal<NetworkConnection&>;

// The game's session manager: tells each player entity its side, starts the multiplayer game once a
// second connection is ready, and turns session events into Signals.
class NetworkGameManager : public NetworkManager {
public:
    DidStartClientEvent m_DidStartClient;
    Signal<> m_DidClientStop;
    Signal<> m_DidHostStop;
    Signal<> m_OnServerTimeout;
    Signal<> m_OnClientTimeout;

    // The relay match service this device uses (scene data), and its handle: absent until the
    // relay match-maker starts.
    RelayMatchService* relayService = nullptr;
    RelayMatchService* matchMaker = nullptr;
    MatchInfo matchInfo;

    void StartMatchMaker();
    // Drops every relay answer still on its way.
    void StopMatchMaker();
    using NetworkManager::StartClient;
    using NetworkManager::StartHost;
    // Host or join a relay match; the match becomes matchInfo.
    NetworkClient* StartHost(const MatchInfo& match);
    NetworkClient* StartClient(const MatchInfo& match);

    void OnServerAddPlayer(NetworkConnection& connection, int playerControllerId) override;
    void OnStartClient(NetworkClient& client) override;
    void OnStopClient() override;
    void OnStopHost() override;
    void OnServerDisconnect(NetworkConnection& connection) override;
    void OnClientDisconnect(NetworkConnection& connection) override;
    void OnServerConnect(NetworkConnection& connection) override;
    void HandleSetMatchAttributes(bool success, const std::string& extendedInfo);

private:
    FrameTask _WaitForAllConnections();
};

}  // namespace sixdice
