/*
 * Wraps the platform's LAN discovery for the game: it reads the broadcast settings, reports starts
 * and stops through Signals and turns a heard announcement into a client session. Neither start
 * method loads the settings, so LoadSettings has to run first if the authored values are to apply.
 * A broadcast supplies only its sender's address; the connection itself is left to
 * NetworkGameManager.
 */
#include "net/MyNetworkDiscovery.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "net/NetworkGameManager.h"
#include "platform/core/AuthoredNumber.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"

namespace sixdice {

bool MyNetworkDiscovery::LoadSettings() {
    const std::optional<nlohmann::json> settings = AssetFolder::LoadJson(SETTINGS_FILE);
    if (!settings) {
        return false;
    }
    try {
        constexpr std::int64_t ANY_LOW = std::numeric_limits<int>::min();
        constexpr std::int64_t ANY_HIGH = std::numeric_limits<int>::max();
        // A missing key makes at() throw, and AuthoredInt is given the accepted range: port 0 is
        // refused, while key and version may be any int. Both kinds of error are caught below and
        // answered with false.
        broadcastPort = AuthoredInt(settings->at("broadcastPort"), "broadcastPort", 1, 65535);
        broadcastKey = AuthoredInt(settings->at("broadcastKey"), "broadcastKey", ANY_LOW, ANY_HIGH);
        broadcastVersion =
            AuthoredInt(settings->at("broadcastVersion"), "broadcastVersion", ANY_LOW, ANY_HIGH);
        broadcastData = settings->at("broadcastData").get<std::string>();
        broadcastInterval = AuthoredInt(settings->at("broadcastInterval"), "broadcastInterval", 1, 60000);
    } catch (const AuthoredNumberError& error) {
        Log::Error(std::string("Bad discovery settings in ") + SETTINGS_FILE + ": " + error.what());
        return false;
    } catch (const nlohmann::json::exception& error) {
        Log::Error(std::string("Bad discovery settings in ") + SETTINGS_FILE + ": " + error.what());
        return false;
    }
    return true;
}

void MyNetworkDiscovery::Start() {
    if (networkGameManager == nullptr) {
        networkGameManager = GetEntity().GetComponent<NetworkGameManager>();
    }
}

bool MyNetworkDiscovery::StartAsClient() {
    const bool started = NetworkDiscovery::StartAsClient();
    m_DidStartAsClient.Invoke();
    return started;
}

bool MyNetworkDiscovery::StartAsServer() {
    const bool started = NetworkDiscovery::StartAsServer();
    m_DidStartAsServer.Invoke();
    return started;
}

void MyNetworkDiscovery::StopBroadcast() {
    // When nothing is running the base class is left alone, but listeners still get the signal.
    if (Running()) {
        NetworkDiscovery::StopBroadcast();
    }
    m_DidStopBroadcast.Invoke();
}

void MyNetworkDiscovery::OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
    (void)data;
    Log::Info("OnReceivedBroadcast");
    if (networkGameManager == nullptr) {
        networkGameManager = GetEntity().GetComponent<NetworkGameManager>();
    }
    // A host announces every interval until the game starts: one client session is enough.
    if (networkGameManager == nullptr || networkGameManager->IsClientActive()) {
        return;
    }
    // Must be set before StartClient, which is given no address of its own here.
    networkGameManager->networkAddress = fromAddress;
    networkGameManager->StartClient();
}

}  // namespace sixdice
