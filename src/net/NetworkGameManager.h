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

    // Absent until the relay match-maker starts.
    RelayMatchService* matchMaker = nullptr;
    MatchInfo matchInfo;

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
