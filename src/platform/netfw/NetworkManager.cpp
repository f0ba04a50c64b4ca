/*
 * Runs a network session for a scene as server, host (server plus in-process client) or client. A
 * start checks the port, builds a transport, opens the link and only then stores the new object in
 * server_ or client_ and registers two frame systems. From then on ReceiveAll and SendAll drive
 * whichever sides exist, and connection events come back through the callbacks bound here to the
 * On... hooks. Stopped objects move to the retired lists and are deleted at the start of a later
 * receive phase, because a stop can be requested from inside their own callbacks.
 */
#include "platform/netfw/NetworkManager.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/RelayTransport.h"

namespace sixdice {

NetworkManager::~NetworkManager() {
    // A manager destroyed with its entity already ran OnDestroy; one torn down otherwise still must
    // not leave the scene calling into it.
    if (receiveSystem_ != 0 || sendSystem_ != 0) {
        GetScene().RemoveSystem(receiveSystem_);
        GetScene().RemoveSystem(sendSystem_);
    }
}

Entity* NetworkManager::Instantiate(std::string_view templateId, Entity* parent) {
    return templates_.Instantiate(GetScene(), templateId, parent);
}

// A relay start takes precedence over transportFactory. relayStart_ is set only while the relay
// overloads of StartHost and StartClient run, so a later plain start doesn't reuse the relay.
std::unique_ptr<Transport> NetworkManager::MakeTransport() const {
    if (relayStart_) {
        return relayTransportFactory ? relayTransportFactory(*relayStart_)
                                     : std::make_unique<RelayTransport>(relayStart_->token);
    }
    if (transportFactory) {
        return transportFactory();
    }
    return std::make_unique<NullTransport>();
}

// Out of range yields 0, which callers detect by comparing with networkPort: 70000 gives 0, and
// 70000 != 0 refuses the start. A configured 0 compares equal and passes.
std::uint16_t NetworkManager::CheckedPort() const {
    if (networkPort < 0 || networkPort > 65535) {
        Log::Error("Network port " + std::to_string(networkPort) + " is out of range");
        return 0;
    }
    return static_cast<std::uint16_t>(networkPort);
}

void NetworkManager::RegisterSystems() {
    // Both ids are set and cleared together, so testing one is enough. Stopping a session leaves
    // the systems registered, and the next start reuses them.
    if (receiveSystem_ == 0) {
        receiveSystem_ = GetScene().AddSystem(FramePhase::NetworkReceive, [this] { ReceiveAll(); });
        sendSystem_ = GetScene().AddSystem(FramePhase::NetworkSend, [this] { SendAll(); });
    }
}

bool NetworkManager::BeginServer() {
    if (IsNetworkActive()) {
        Log::Warning("A network session is already active");
        return false;
    }
    const std::uint16_t port = CheckedPort();
    if (networkPort != port) {
        return false;
    }
    NetworkServer::Callbacks callbacks;
    callbacks.connected = [this](NetworkConnection& c) { OnServerConnect(c); };
    callbacks.disconnected = [this](NetworkConnection& c) { OnServerDisconnect(c); };
    callbacks.ready = [this](NetworkConnection& c) { OnServerReady(c); };
    callbacks.addPlayer = [this](NetworkConnection& c, int id) { OnServerAddPlayer(c, id); };
    // Acknowledgements go straight to snapshotSender_, the same object SendAll uses to send
    // transforms.
    callbacks.transformAck = [this](NetworkConnection& c, std::uint32_t sequence) {
        snapshotSender_.Acknowledge(c, sequence);
    };
    auto server = std::make_unique<NetworkServer>(GetScene(), templates_, std::move(callbacks), peerLimits);
    if (!server->Listen(MakeTransport(), networkAddress, port, matchSize)) {
        // With a fallback the failure is reported only by the return value, without an error in
        // the log.
        if (takenPortHasFallback) {
            return false;
        }
        Log::Error("Could not start a server on port " + std::to_string(port));
        return false;
    }
    server_ = std::move(server);
    RegisterSystems();
    OnStartServer();
    // OnStartServer may already have stopped the server, so success is read from server_ again.
    return server_ != nullptr;
}

bool NetworkManager::StartServer() {
    return BeginServer();
}

// The local client is linked before any hook runs, and both ends' connect hooks are called
// directly here, server side first. Each hook may stop the session, hence the null test before
// every step and a possibly null result.
NetworkClient* NetworkManager::StartHost() {
    if (!BeginServer()) {
        return nullptr;
    }
    NetworkClient::Callbacks callbacks;
    callbacks.connected = [this](NetworkConnection& c) { OnClientConnect(c); };
    callbacks.disconnected = [this](NetworkConnection& c) { OnClientDisconnect(c); };
    client_ = std::make_unique<NetworkClient>(GetScene(), templates_, std::move(callbacks));
    client_->ConnectLocal(*server_, server_->ConnectLocalClient());
    OnStartHost();
    if (server_ != nullptr) {
        OnServerConnect(*server_->LocalConnection());
    }
    if (client_ != nullptr) {
        OnStartClient(*client_);
    }
    if (client_ != nullptr) {
        OnClientConnect(*client_->Connection());
    }
    return client_.get();
}

NetworkClient* NetworkManager::StartClient() {
    if (IsNetworkActive()) {
        Log::Warning("A network session is already active");
        return nullptr;
    }
    const std::uint16_t port = CheckedPort();
    if (networkPort != port) {
        return nullptr;
    }
    NetworkClient::Callbacks callbacks;
    callbacks.connected = [this](NetworkConnection& c) { OnClientConnect(c); };
    callbacks.disconnected = [this](NetworkConnection& c) { OnClientDisconnect(c); };
    auto client = std::make_unique<NetworkClient>(GetScene(), templates_, std::move(callbacks));
    if (!client->Connect(MakeTransport(), networkAddress, port)) {
        Log::Error("Could not start a client to " + networkAddress + ":" + std::to_string(port));
        return nullptr;
    }
    // Stored only after Connect succeeds, so a failed attempt leaves no half-started client
    // behind.
    client_ = std::move(client);
    RegisterSystems();
    OnStartClient(*client_);
    return client_.get();
}

// The relay's address and port overwrite the manager's settings and stay there after the call;
// only relayStart_ is reset.
NetworkClient* NetworkManager::StartHost(const RelayEndpoint& relay) {
    networkAddress = relay.address;
    networkPort = relay.port;
    relayStart_ = relay;
    NetworkClient* client = StartHost();
    relayStart_.reset();
    return client;
}

NetworkClient* NetworkManager::StartClient(const RelayEndpoint& relay) {
    networkAddress = relay.address;
    networkPort = relay.port;
    relayStart_ = relay;
    NetworkClient* client = StartClient();
    relayStart_.reset();
    return client;
}

void NetworkManager::StopHost() {
    if (server_ == nullptr && client_ == nullptr) {
        return;
    }
    OnStopHost();
    StopClient();
    StopServer();
}

void NetworkManager::StopServer() {
    if (server_ == nullptr) {
        return;
    }
    // The host's own client reads the server's entities; it cannot outlive it.
    if (client_ != nullptr && client_->IsHostClient()) {
        StopClient();
    }
    OnStopServer();
    // OnStopServer may itself have called StopServer, which leaves server_ null.
    if (server_ == nullptr) {
        return;
    }
    server_->Stop();
    retiredServers_.push_back(std::move(server_));
}

void NetworkManager::StopClient() {
    if (client_ == nullptr) {
        return;
    }
    OnStopClient();
    if (client_ == nullptr) {
        return;
    }
    client_->Stop();
    // OnClientDisconnect can bring control here while the client is still running its callback, so
    // the object is kept alive instead of deleted.
    retiredClients_.push_back(std::move(client_));
}

void NetworkManager::OnServerDisconnect(NetworkConnection& connection) {
    if (server_ != nullptr) {
        server_->DestroyPlayersForConnection(connection);
    }
}

void NetworkManager::OnServerAddPlayer(NetworkConnection& connection, int playerControllerId) {
    Entity* player = Instantiate(playerTemplateId);
    if (player == nullptr) {
        Log::Error("Cannot add a player: no player template is registered as \"" + playerTemplateId + "\"");
        return;
    }
    // The entity exists before the server accepts it, so a refusal must destroy it or it would
    // stay in the scene without an owner.
    if (server_ == nullptr || !server_->AddPlayerForConnection(connection, *player, playerControllerId)) {
        GetScene().Destroy(*player);
    }
}

void NetworkManager::OnClientConnect(NetworkConnection&) {
    if (client_ == nullptr) {
        return;
    }
    // Ready goes first because only ready connections receive spawns, the new player's included.
    client_->Ready();
    if (autoCreatePlayer) {
        client_->AddPlayer(0);
    }
}

void NetworkManager::OnClientDisconnect(NetworkConnection&) {
    StopClient();
}

void NetworkManager::OnDestroy() {
    StopHost();
    GetScene().RemoveSystem(receiveSystem_);
    GetScene().RemoveSystem(sendSystem_);
    // Zeroed ids tell the destructor that there is nothing left to remove.
    receiveSystem_ = 0;
    sendSystem_ = 0;
}

void NetworkManager::ReceiveAll() {
    // Deleting here, before either Receive, means no callback dispatched below is still running
    // inside a retired object.
    retiredServers_.clear();
    retiredClients_.clear();
    if (server_ != nullptr) {
        server_->Receive();
    }
    if (client_ != nullptr) {
        client_->Receive();
    }
}

void NetworkManager::SendAll() {
    if (server_ != nullptr) {
        // Field updates and snapshots must come before Flush, which sends what is queued; after it
        // they would wait for the next frame.
        server_->SendDirtyFields();
        snapshotSender_.Send(*server_, GetScene().Time().realTime);
        server_->Flush();
    }
    if (client_ != nullptr) {
        client_->Flush();
    }
}

}  // namespace sixdice
