#include "platform/netfw/NetworkIdentity.h"

#include "platform/core/Entity.h"
#include "platform/netfw/NetComponent.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkServer.h"

namespace sixdice {

bool NetworkIdentity::IsServer() const {
    return server_ != nullptr && server_->Active();
}

bool NetworkIdentity::HasAuthority() const {
    if (IsServer()) {
        const bool remoteDriven =
            localPlayerAuthority && owner_ != nullptr && owner_ != server_->LocalConnection();
        return !remoteDriven;
    }
    return IsClient() && isLocalPlayer_ && localPlayerAuthority;
}

std::vector<NetComponent*> NetworkIdentity::NetComponents() const {
    return GetEntity().GetComponents<NetComponent>();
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
