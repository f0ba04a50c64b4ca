#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace sixdice {

class NetComponent;
struct RemoteCallInfo;
class NetworkClient;
class NetworkConnection;
class NetworkServer;

// Marks an entity as networked and answers who it belongs to. Added by the spawn registry to every
// entity built from a registered template; the framework fills the rest when it spawns it.
class NetworkIdentity : public Component {
public:
    static constexpr int NO_PLAYER_CONTROLLER = -1;

    // Scene data: the owning client, not the host, drives this entity (its own player only).
    bool localPlayerAuthority = false;

    const std::string& TemplateId() const { return templateId_; }
    // 0 until spawned.
    std::uint32_t NetId() const { return netId_; }
    bool IsServer() const;
    bool IsClient() const { return client_ != nullptr; }
    bool IsLocalPlayer() const { return isLocalPlayer_; }
    // The host drives everything but a remote client's own player with local authority; a client
    // drives only its own player, and only with local authority.
    bool HasAuthority() const;
    // On the host: the connection whose player this is, null for the host's own objects.
    NetworkConnection* ConnectionToClient() const { return owner_; }
    int PlayerControllerId() const { return playerControllerId_; }

    NetworkServer* Server() const { return server_; }
    NetworkClient* Client() const { return client_; }
    // The entity's live NetComponents that came with its template, in slot order (the order their
    // state travels).
    std::vector<NetComponent*> NetComponents() const;
    NetComponent* ComponentInSlot(std::uint32_t slot) const;
    // The component a command or client call of that class runs on, or null.
    NetComponent* CallTarget(const RemoteCallInfo& call) const;

protected:
    void OnDestroy() override;

private:
    friend class NetworkClient;
    friend class NetworkServer;
    friend class SpawnRegistry;

    std::string templateId_;
    std::uint32_t netId_ = 0;
    NetworkServer* server_ = nullptr;
    NetworkClient* client_ = nullptr;
    NetworkConnection* owner_ = nullptr;
    int playerControllerId_ = NO_PLAYER_CONTROLLER;
    bool isLocalPlayer_ = false;
};

}  // namespace sixdice
