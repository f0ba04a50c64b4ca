#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkServer.h"
#include "platform/netfw/RelayEndpoint.h"
#include "platform/netfw/SpawnRegistry.h"
#include "platform/netfw/TransformSnapshotSender.h"
#include "platform/netfw/Transport.h"

namespace sixdice {

// The session manager: starts and stops a host (server plus local client), a server or a client,
// creates player entities as clients ask for them, and turns session events into overridable calls.
// Reading and sending run in the scene's network phases while a session is active.
class NetworkManager : public Component {
public:
    using TransportFactory = std::function<std::unique_ptr<Transport>()>;

    // Used by the next start.
    std::string networkAddress = "localhost";
    int networkPort = 7777;
    // Seats of the next server: the connections that may take part, its own local one included.
    std::uint32_t matchSize = 4;
    // What a misbehaving peer may cost the next server.
    PeerLimits peerLimits;
    // Registered template the default OnServerAddPlayer builds players from.
    std::string playerTemplateId;
    // A client asks for its first local player (controller id 0) by itself once connected.
    bool autoCreatePlayer = true;
    // Makes the transport of each start; empty means no network: a host then plays only through its
    // loopback connection, and a client cannot start.
    TransportFactory transportFactory;
    // Makes the transport of a relay match's start; empty means a RelayTransport with default settings.
    std::function<std::unique_ptr<Transport>(const RelayEndpoint&)> relayTransportFactory;

    NetworkManager() = default;
    ~NetworkManager() override;

    SpawnRegistry& SpawnTemplates() { return templates_; }
    const SpawnRegistry& SpawnTemplates() const { return templates_; }
    // Builds a networked entity from a registered template; spawn it with Server()->Spawn.
    Entity* Instantiate(std::string_view templateId, Entity* parent = nullptr);

    // Set by a starter that tries the next port when this one is taken; it reports the attempt itself.
    bool takenPortHasFallback = false;
    // The local client, or null when the host could not start (the port is taken, say).
    NetworkClient* StartHost();
    bool StartServer();
    // Null when the transport cannot even begin to connect; a refused attempt shows up later as
    // OnClientDisconnect.
    NetworkClient* StartClient();
    // The same starts for a relay match: both sides reach the relay's ENet endpoint with their token.
    NetworkClient* StartHost(const RelayEndpoint& relay);
    NetworkClient* StartClient(const RelayEndpoint& relay);
    void StopHost();
    void StopServer();
    void StopClient();
    bool IsNetworkActive() const { return server_ != nullptr || client_ != nullptr; }
    // A client session has started here, connecting or connected (the host's local one included);
    // lets a LAN joiner ignore the announcements that keep arriving meanwhile.
    bool IsClientActive() const { return client_ != nullptr; }

    // Null while not running.
    NetworkServer* Server() const { return server_.get(); }
    NetworkClient* Client() const { return client_.get(); }

    // Session events. Overrides call these first unless they replace the default on purpose.
    virtual void OnStartHost() {}
    virtual void OnStopHost() {}
    virtual void OnStartServer() {}
    virtual void OnStopServer() {}
    virtual void OnStartClient(NetworkClient& client) { (void)client; }
    virtual void OnStopClient() {}
    virtual void OnServerConnect(NetworkConnection& connection) { (void)connection; }
    // Destroys the connection's players.
    virtual void OnServerDisconnect(NetworkConnection& connection);
    virtual void OnServerReady(NetworkConnection& connection) { (void)connection; }
    // Builds a player from playerTemplateId and adds it as the connection's player.
    virtual void OnServerAddPlayer(NetworkConnection& connection, int playerControllerId);
    // Marks the client ready and, with autoCreatePlayer, asks for player controller 0.
    virtual void OnClientConnect(NetworkConnection& connection);
    // Stops the client.
    virtual void OnClientDisconnect(NetworkConnection& connection);

protected:
    void OnDestroy() override;

private:
    bool BeginServer();
    std::unique_ptr<Transport> MakeTransport() const;
    std::uint16_t CheckedPort() const;
    void RegisterSystems();
    void ReceiveAll();
    void SendAll();

    SpawnRegistry templates_;
    // Set only during a relay start.
    std::optional<RelayEndpoint> relayStart_;
    std::unique_ptr<NetworkServer> server_;
    std::unique_ptr<NetworkClient> client_;
    // Stopped sessions die only between frames: a stop may come from inside their own receive loop.
    std::vector<std::unique_ptr<NetworkServer>> retiredServers_;
    std::vector<std::unique_ptr<NetworkClient>> retiredClients_;
    TransformSnapshotSender snapshotSender_;
    Scene::SystemId receiveSystem_ = 0;
    Scene::SystemId sendSystem_ = 0;
};

}  // namespace sixdice
