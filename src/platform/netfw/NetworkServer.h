#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/netfw/LoopbackConnection.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/Transport.h"
#include "platform/netfw/TransportConnection.h"

namespace sixdice {

class Entity;
class NetworkIdentity;
class Scene;
class SpawnRegistry;

// How much a misbehaving peer may cost the host: its errors are logged, a few per window and then
// as one count, and a peer that keeps sending what the host must refuse loses its link.
struct PeerLimits {
    double errorWindowSeconds = 5.0;
    int errorsLoggedPerWindow = 1;
    int errorsBeforeDrop = 200;
    // Connections that have not said hello yet, on top of the seats.
    std::uint32_t spareHandshakes = 4;
};

// The host's side of a session: its connections, the entities it has spawned, and the messages from
// clients, which it trusts no further than their bytes and their sender allow.
class NetworkServer final : public NetIdResolver {
public:
    // Protects the host from a peer that asks for players without end.
    static constexpr int MAX_PLAYER_CONTROLLERS = 8;
    // A remote connection that has not said it is ready (our hello) this long after it arrived is
    // dropped, so silent peers cannot hold the session's places.
    static constexpr double HELLO_TIMEOUT_SECONDS = 2.0;

    struct Callbacks {
        std::function<void(NetworkConnection&)> connected;
        std::function<void(NetworkConnection&)> disconnected;
        std::function<void(NetworkConnection&)> ready;
        std::function<void(NetworkConnection&, int playerControllerId)> addPlayer;
        std::function<void(NetworkConnection&, std::uint32_t sequence)> transformAck;
    };

    NetworkServer(Scene& scene, const SpawnRegistry& templates, Callbacks callbacks,
                  PeerLimits limits = PeerLimits());
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;
    ~NetworkServer() override;

    // `seats` counts the connections that may take part, the host's own included. A peer takes a seat
    // with its hello; until then it is only knocking, and the session's events do not hear of it.
    bool Listen(std::unique_ptr<Transport> transport, const std::string& address, std::uint16_t port,
                std::uint32_t seats);
    // The host's own client, as connection 0. Returns the client's end of the link.
    std::unique_ptr<LoopbackConnection> ConnectLocalClient();
    // Disconnects everyone and destroys every spawned entity. The object stays valid until deleted.
    void Stop();
    bool Active() const { return active_; }
    // The host's own client shares the host's entities: only remote clients need fields and poses.
    bool HasReadyRemote() const;

    // The host's local connection first, then remote ones in the order they arrived, seated or not.
    std::vector<NetworkConnection*> Connections() const;
    // The connections that said hello and hold a seat: the session's players.
    std::vector<NetworkConnection*> SeatedConnections() const;
    NetworkConnection* LocalConnection() const { return local_.get(); }
    NetworkConnection* FindConnection(int connectionId) const;

    // Gives the entity a network id and creates it on every ready client, now and when later ones
    // become ready. The entity must come from a registered template.
    bool Spawn(Entity& entity);
    // Makes a not yet spawned entity the connection's player under the controller id, then spawns it.
    bool AddPlayerForConnection(NetworkConnection& connection, Entity& player, int playerControllerId);
    void DestroyPlayersForConnection(NetworkConnection& connection);

    Entity* FindByNetId(std::uint32_t netId) const override;
    NetworkIdentity* FindIdentity(std::uint32_t netId) const;
    const std::vector<NetworkIdentity*>& SpawnedObjects() const { return spawned_; }

    // To every ready connection, the host's own included.
    void SendToReady(std::span<const std::uint8_t> message, Channel channel = Channel::Reliable);

    // Network receive phase: connection events and client messages, in arrival order.
    void Receive();
    // Network send phase: dirty fields of every spawned entity, then everything queued goes out.
    void SendDirtyFields();
    void Flush();

    // Every message from a client goes through here (public so tests can feed it bytes).
    void HandleMessage(NetworkConnection& connection, std::span<const std::uint8_t> message);

private:
    friend class NetworkIdentity;

    void OnIdentityDestroyed(NetworkIdentity& identity);
    void HandlePacket(NetworkConnection& connection, std::span<const std::uint8_t> packet);
    void HandleReady(NetworkConnection& connection);
    void HandleAddPlayer(NetworkConnection& connection, NetReader& reader);
    void HandleCommand(NetworkConnection& connection, NetReader& reader);
    void HandleClientCallAtServer(NetworkConnection& connection, NetReader& reader);
    void SendSpawn(NetworkIdentity& identity, NetworkConnection& connection);
    void RemoveConnection(NetworkConnection& connection);
    void DropSilentConnections();
    // Logs within the peer's limits and marks a peer that keeps misbehaving for dropping.
    void PeerError(const NetworkConnection& connection, const std::string& text);
    // The counts of windows that are over, or of the one connection that leaves.
    void LogSuppressedErrors(const NetworkConnection* leaving);
    // Ends the links marked during a receive, once no handler runs on them any more.
    void DropMarked();
    std::uint32_t SeatedCount() const;
    TransportConnection* FindByPeer(PeerId peer) const;

    Scene& scene_;
    const SpawnRegistry& templates_;
    Callbacks callbacks_;
    std::unique_ptr<Transport> transport_;
    PeerLimits limits_;
    std::uint32_t seats_ = 0;
    bool active_ = false;
    std::unique_ptr<LoopbackConnection> local_;
    std::vector<std::unique_ptr<TransportConnection>> remote_;
    // When each remote connection that has not said hello yet arrived, in the scene's real seconds.
    std::map<const NetworkConnection*, double> awaitingHello_;
    struct PeerErrors {
        double windowStart = 0.0;
        int count = 0;
        int suppressed = 0;
        std::string last;
    };
    std::map<const NetworkConnection*, PeerErrors> peerErrors_;
    // Remote links to end after the current event, with the warning that says why.
    std::vector<std::pair<const NetworkConnection*, std::string>> toDrop_;
    int lastConnectionId_ = 0;
    std::vector<NetworkIdentity*> spawned_;
    std::map<std::uint32_t, NetworkIdentity*> byNetId_;
    std::uint32_t lastNetId_ = 0;
    bool fieldsHeldBack_ = false;  // dirty fields left unsent while no remote client was ready
};

}  // namespace sixdice
