/*
 * Answers questions about a networked entity from the pointers that its friends NetworkServer and
 * NetworkClient store in it: who drives it, and which of its components take part in networking.
 * Nothing is cached, so component lookups walk the entity's current components on each call.
 */
#include "platform/netfw/NetworkIdentity.h"

#include "platform/core/Entity.h"
#include "platform/netfw/NetComponent.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkServer.h"
#include "platform/netfw/RemoteCallRegistry.h"

namespace sixdice {

bool NetworkIdentity::IsServer() const {
    return server_ != nullptr && server_->Active();
}

// The server branch comes first because on the host both session pointers may be set. The host's
// own player counts as driven here even with localPlayerAuthority, as its owner is the local
// connection.
bool NetworkIdentity::HasAuthority() const {
    if (IsServer()) {
        const bool remoteDriven =
            localPlayerAuthority && owner_ != nullptr && owner_ != server_->LocalConnection();
        return !remoteDriven;
    }
    return IsClient() && isLocalPlayer_ && localPlayerAuthority;
}

std::vector<NetComponent*> NetworkIdentity::NetComponents() const {
    std::vector<NetComponent*> components = GetEntity().GetComponents<NetComponent>();
    // A negative slot marks a component that did not come with the template; ComponentInSlot skips
    // it as well.
    std::erase_if(components, [](const NetComponent* c) { return c->NetSlot() < 0; });
    return components;
}

NetComponent* NetworkIdentity::CallTarget(const RemoteCallInfo& call) const {
    for (NetComponent* component : NetComponents()) {
        if (call.isTarget(*component)) {
            return component;
        }
    }
    return nullptr;
}

NetComponent* NetworkIdentity::ComponentInSlot(std::uint32_t slot) const {
    for (NetComponent* component : GetEntity().GetComponents<NetComponent>()) {
        if (component->NetSlot() >= 0 && static_cast<std::uint32_t>(component->NetSlot()) == slot) {
            return component;
        }
    }
    return nullptr;
}

void NetworkIdentity::OnDestroy() {
    // Both may be set on the host, whose client shares the entity; each forgets it at once.
    if (client_ != nullptr) {
        client_->OnIdentityDestroyed(*this);
    }
    if (server_ != nullptr) {
        server_->OnIdentityDestroyed(*this);
    }
}

}  // namespace sixdice
