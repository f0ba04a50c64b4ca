/*
 * Builds the overlay's one line afresh from the manager's current state and stores nothing. The
 * server is asked first because a host runs a client too; only a session without a server is
 * described by its client's connection.
 */
#include "platform/netfw/NetworkManagerHud.h"

#include "platform/netfw/NetworkManager.h"

namespace sixdice {

std::string NetworkManagerHud::StatusText() const {
    if (!showGUI || manager == nullptr || !manager->IsNetworkActive()) {
        return {};
    }
    const std::string where = manager->networkAddress + ":" + std::to_string(manager->networkPort);
    if (const NetworkServer* server = manager->Server()) {
        return "Host " + where + " - " + std::to_string(server->SeatedConnections().size()) + " of " +
               std::to_string(manager->matchSize) + " connections";
    }
    const NetworkClient* client = manager->Client();
    return (client != nullptr && client->IsConnected() ? "Client connected to " : "Client connecting to ") +
           where;
}

}  // namespace sixdice
