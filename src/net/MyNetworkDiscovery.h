#pragma once

#include <string>

#include "platform/core/Signal.h"
#include "platform/netfw/NetworkDiscovery.h"

namespace sixdice {

class NetworkGameManager;

// LAN discovery of the game: a heard announcement becomes a client connection to its sender.
class MyNetworkDiscovery : public NetworkDiscovery {
public:
    static constexpr const char* SETTINGS_FILE = "net/discovery.json";

    NetworkGameManager* networkGameManager = nullptr;
    Signal<> m_DidStopBroadcast;
    Signal<> m_DidStartAsServer;
    Signal<> m_DidStartAsClient;

    // The authored broadcast settings, the same on every device; keeps the built-in ones on a bad file.
    bool LoadSettings();

    bool StartAsClient();
    bool StartAsServer();
    void StopBroadcast();
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override;

protected:
    void Start() override;
};

}  // namespace sixdice
