#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/netfw/LoopbackConnection.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/SnapshotBuffer.h"
#include "platform/netfw/TransformDelta.h"
#include "platform/netfw/Transport.h"
#include "platform/netfw/TransportConnection.h"

namespace sixdice {

class Entity;
class NetworkIdentity;
class NetworkServer;
class Scene;
class SpawnRegistry;

// A client's side of a session: its link to the host and its copies of the host's entities. The
// host's own client shares the host's entities instead of building copies.
class NetworkClient final : public NetIdResolver {
public:
    struct Callbacks {
        std::function<void(NetworkConnection&)> connected;
        std::function<void(NetworkConnection&)> disconnected;
    };

    NetworkClient(Scene& scene, const SpawnRegistry& templates, Callbacks callbacks);
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;
    ~NetworkClient() override;

    // Starts connecting; the connected callback follows from a later Receive.
    bool Connect(std::unique_ptr<Transport> transport, const std::string& address, std::uint16_t port);
    // The host's own client: connected at once, over the in-process loopback link.
    void ConnectLocal(NetworkServer& host, std::unique_ptr<LoopbackConnection> link);
    // Leaves the session and destroys this client's copies. The object stays valid until deleted.
    void Stop();

    bool IsActive() const { return active_; }
    bool IsConnected() const { return connected_; }
    bool IsHostClient() const { return host_ != nullptr; }
    // The link to the host, from the moment the client starts.
    NetworkConnection* Connection() const;

    void Ready();
    void AddPlayer(int playerControllerId);
    void Send(std::span<const std::uint8_t> message, Channel channel = Channel::Reliable);

    Entity* FindByNetId(std::uint32_t netId) const override;
    NetworkIdentity* FindIdentity(std::uint32_t netId) const;
    const std::map<std::uint32_t, NetworkIdentity*>& Objects() const { return objects_; }
    // The host's clock as transform snapshots tell it; NetworkTransform plays poses back against it.
    const HostClock& SnapshotClock() const { return snapshotClock_; }

    void Receive();
    void Flush();

    // Every message from the host goes through here (public so tests can feed it bytes).
    void HandleMessage(std::span<const std::uint8_t> message);

private:
    friend class NetworkIdentity;

    void OnIdentityDestroyed(NetworkIdentity& identity);
    void HandlePacket(std::span<const std::uint8_t> packet);
    void HandleSpawn(NetReader& reader);
    void HandleDestroy(NetReader& reader);
    void HandleUpdate(NetReader& reader);
    void HandleClientCall(NetReader& reader);
    void HandleCommandAtClient(NetReader& reader);
    void HandleTransformDelta(NetReader& reader);
    const PoseTable* ReceivedPoses(std::uint32_t sequence) const;
    void Register(NetworkIdentity& identity, std::uint32_t netId, bool isLocalPlayer, int playerControllerId);
    void ReportDisconnect();

    Scene& scene_;
    const SpawnRegistry& templates_;
    Callbacks callbacks_;
    bool active_ = false;
    bool connected_ = false;
    NetworkServer* host_ = nullptr;
    std::unique_ptr<LoopbackConnection> local_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<TransportConnection> remote_;
    std::map<std::uint32_t, NetworkIdentity*> objects_;
    HostClock snapshotClock_;
    std::deque<PoseTable> receivedPoses_;  // the latest transform tables, oldest first
    std::optional<std::uint32_t> newestPoseTimeMs_;
    std::uint32_t newestSequence_ = 0;  // of the transform sends read so far
};

}  // namespace sixdice
