/*
 * Runs the server side of a session: it accepts peers, spawns entities under net ids and keeps
 * ready clients up to date. A peer starts as an entry in remote_ with a running hello timer; its
 * Ready message makes it seated and brings it a spawn of each live entity. Receive drains the
 * local loopback first, then the transport, and passes each packet through HandlePacket and
 * HandleMessage to one handler. Outgoing changes leave through Spawn, OnIdentityDestroyed and
 * SendDirtyFields, and Flush pushes out what is queued. Callbacks may stop the server in mid-loop,
 * so loops test active_ again, and a misbehaving peer is first marked in toDrop_ and removed once
 * its packet is done.
 */
#include "platform/netfw/NetworkServer.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetComponent.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/SpawnRegistry.h"
#include "platform/netfw/TransformDelta.h"

namespace sixdice {

namespace {

constexpr std::size_t MAX_NET_COMPONENTS = 32;  // bits of an update's component mask

std::string Describe(const NetworkConnection& connection) {
    return "connection " + std::to_string(connection.ConnectionId());
}

}  // namespace

NetworkServer::NetworkServer(Scene& scene, const SpawnRegistry& templates, Callbacks callbacks,
                             PeerLimits limits)
    : scene_(scene), templates_(templates), callbacks_(std::move(callbacks)), limits_(limits) {}

NetworkServer::~NetworkServer() {
    Stop();
}

// Takes over the transport only when it listens successfully. On failure the transport dies with
// the parameter and the server keeps its previous state.
bool NetworkServer::Listen(std::unique_ptr<Transport> transport, const std::string& address,
                           std::uint16_t port, std::uint32_t seats) {
    if (transport == nullptr || !transport->Listen(address, port, seats)) {
        return false;
    }
    transport_ = std::move(transport);
    seats_ = seats;
    active_ = true;
    return true;
}

// Creates both ends of the loopback, keeps the host's end as local_ and hands the client's end to
// the caller, who owns it.
std::unique_ptr<LoopbackConnection> NetworkServer::ConnectLocalClient() {
    auto [hostEnd, clientEnd] = LoopbackConnection::CreatePair();
    local_ = std::move(hostEnd);
    // A structured binding is not moved implicitly on return, so the unique_ptr needs the explicit
    // move.
    return std::move(clientEnd);
}

// Does nothing when the server is not active, so the destructor may call it again after an
// explicit stop. The connection objects stay in place, which keeps references held by a running
// Receive valid.
void NetworkServer::Stop() {
    if (!active_) {
        return;
    }
    // Cleared first: from here on OnIdentityDestroyed sends no Destroy messages and the loops in
    // Receive end at their next test.
    active_ = false;
    for (NetworkConnection* connection : Connections()) {
        // Flushing before the disconnect gives messages still queued on the connection their
        // chance to leave.
        connection->Flush();
        connection->Disconnect();
    }
    if (transport_ != nullptr) {
        transport_->Flush();
        transport_->Shutdown();
    }
    // Networked entities do not outlive their session.
    const std::vector<NetworkIdentity*> spawned = std::exchange(spawned_, {});
    byNetId_.clear();
    // The loop walks the list that was swapped out, so nothing done during destruction can change
    // it underway. The links are cut before Destroy, so the identity no longer points at a server
    // that may be gone before the entity is.
    for (NetworkIdentity* identity : spawned) {
        identity->server_ = nullptr;
        identity->owner_ = nullptr;
        scene_.Destroy(identity->GetEntity());
    }
}

// Returns a fresh list, the local connection first, so a caller can keep iterating while remote_
// changes. The pointers themselves are only good until RemoveConnection destroys the connection
// behind them.
std::vector<NetworkConnection*> NetworkServer::Connections() const {
    std::vector<NetworkConnection*> connections;
    if (local_ != nullptr) {
        connections.push_back(local_.get());
    }
    for (const auto& connection : remote_) {
        connections.push_back(connection.get());
    }
    return connections;
}

// The local connection holds a seat from the moment it exists, ready or not, while a remote one
// needs its hello. With a local client and three remote peers, one of them still silent, the
// result has three entries.
std::vector<NetworkConnection*> NetworkServer::SeatedConnections() const {
    std::vector<NetworkConnection*> seated;
    if (local_ != nullptr) {
        seated.push_back(local_.get());
    }
    for (const auto& connection : remote_) {
        if (connection->IsReady()) {
            seated.push_back(connection.get());
        }
    }
    return seated;
}

std::uint32_t NetworkServer::SeatedCount() const {
    return static_cast<std::uint32_t>(SeatedConnections().size());
}

NetworkConnection* NetworkServer::FindConnection(int connectionId) const {
    for (NetworkConnection* connection : Connections()) {
        if (connection->ConnectionId() == connectionId) {
            return connection;
        }
    }
    return nullptr;
}

// Null for a peer that was refused or already removed, which lets Receive ignore events that still
// arrive for it.
TransportConnection* NetworkServer::FindByPeer(PeerId peer) const {
    for (const auto& connection : remote_) {
        if (connection->Peer() == peer) {
            return connection.get();
        }
    }
    return nullptr;
}

// Checks the entity, registers it under a new net id, then sends it to the ready connections. Each
// false return comes before anything is changed, so a refused entity stays unspawned.
bool NetworkServer::Spawn(Entity& entity) {
    if (!active_) {
        Log::Error("Cannot spawn \"" + entity.name + "\": no server is active");
        return false;
    }
    NetworkIdentity* identity = entity.GetComponent<NetworkIdentity>();
    if (identity == nullptr || templates_.Find(identity->TemplateId()) == nullptr) {
        Log::Error("Cannot spawn \"" + entity.name + "\": it was not built from a registered spawn template");
        return false;
    }
    // A net id of 0 stands for an identity that is not spawned.
    if (identity->netId_ != 0) {
        Log::Warning("\"" + entity.name + "\" is already spawned");
        return false;
    }
    const std::vector<NetComponent*> components = identity->NetComponents();
    // Looking at the last component alone relies on NetComponents() being in slot order. Slot 31
    // is the highest that passes; slot 32 would shift a 32-bit mask out of range in
    // SendDirtyFields.
    if (!components.empty() && components.back()->NetSlot() >= static_cast<int>(MAX_NET_COMPONENTS)) {
        Log::Error("Cannot spawn \"" + entity.name + "\": more than 32 NetComponents");
        return false;
    }
    if (components.size() != entity.GetComponents<NetComponent>().size()) {
        Log::Warning("\"" + entity.name +
                     "\" has a NetComponent added after it was built; it does not travel");
    }
    identity->netId_ = ++lastNetId_;
    identity->server_ = this;
    spawned_.push_back(identity);
    byNetId_[identity->netId_] = identity;
    // Runs after registration and before any send: a component can already be found by net id
    // here, and values it sets now still travel in the spawn message.
    for (NetComponent* component : components) {
        component->OnStartServer();
    }
    for (NetworkConnection* connection : Connections()) {
        if (connection->IsReady()) {
            SendSpawn(*identity, *connection);
        }
    }
    // The spawn carried every value; later readers get the then current ones in their own spawn.
    for (NetComponent* component : components) {
        component->ClearDirtyBits();
    }
    return true;
}

// Spawns the entity as a player owned by the connection. It must not be spawned beforehand, and a
// connection holds at most one player for each controller id.
bool NetworkServer::AddPlayerForConnection(NetworkConnection& connection, Entity& player,
                                           int playerControllerId) {
    NetworkIdentity* identity = player.GetComponent<NetworkIdentity>();
    if (identity == nullptr || identity->netId_ != 0) {
        Log::Error("Cannot add \"" + player.name +
                   "\" as a player: it has no NetworkIdentity or is already spawned");
        return false;
    }
    if (connection.PlayerFor(playerControllerId) != nullptr) {
        Log::Error("Cannot add \"" + player.name + "\" as a player: " + Describe(connection) +
                   " already has player controller " + std::to_string(playerControllerId));
        return false;
    }
    // The owner has to be set before Spawn, because SendSpawn compares it with the receiver to
    // tell that client the player is its own. If Spawn fails, both fields are put back.
    identity->owner_ = &connection;
    identity->playerControllerId_ = playerControllerId;
    if (!Spawn(player)) {
        identity->owner_ = nullptr;
        identity->playerControllerId_ = NetworkIdentity::NO_PLAYER_CONTROLLER;
        return false;
    }
    // Added only after a successful spawn, so the connection never lists a player that was
    // refused. OnStartServer therefore runs before this entry exists.
    connection.playerControllers_.push_back({playerControllerId, &player});
    return true;
}

void NetworkServer::DestroyPlayersForConnection(NetworkConnection& connection) {
    for (const NetworkConnection::PlayerController& controller : connection.playerControllers_) {
        scene_.Destroy(*controller.entity);
    }
}

Entity* NetworkServer::FindByNetId(std::uint32_t netId) const {
    NetworkIdentity* identity = FindIdentity(netId);
    return identity != nullptr ? &identity->GetEntity() : nullptr;
}

NetworkIdentity* NetworkServer::FindIdentity(std::uint32_t netId) const {
    const auto it = byNetId_.find(netId);
    return it != byNetId_.end() ? it->second : nullptr;
}

// Connections that are not ready are passed over. HandleReady later sends them the entities alive
// at that time, so a Destroy they miss here concerns an entity they were never told about.
void NetworkServer::SendToReady(std::span<const std::uint8_t> message, Channel channel) {
    for (NetworkConnection* connection : Connections()) {
        if (connection->IsReady()) {
            connection->Send(message, channel);
        }
    }
}

// Writes one message for one receiver, since isLocalPlayer differs between the owner and the rest.
// After the header come the component count and, for each component, its slot followed by its
// state.
void NetworkServer::SendSpawn(NetworkIdentity& identity, NetworkConnection& connection) {
    Entity& entity = identity.GetEntity();
    NetWriter writer;
    Write(writer, MessageType::Spawn);
    SpawnHeader header;
    header.netId = identity.netId_;
    header.templateId = identity.TemplateId();
    header.isLocalPlayer = identity.owner_ == &connection;
    header.playerControllerId = identity.playerControllerId_;
    header.position = entity.Position();
    header.rotation = entity.Rotation();
    Serialize(writer, header);
    const std::vector<NetComponent*> components = identity.NetComponents();
    writer.WritePacked(static_cast<std::uint32_t>(components.size()));
    for (const NetComponent* component : components) {
        writer.WritePacked(static_cast<std::uint32_t>(component->NetSlot()));
        // True asks for the complete state, as the receiver has no earlier values; SendDirtyFields
        // passes false for changes.
        component->SerializeState(writer, true);
    }
    // A failed write costs only this receiver its message; the entity stays registered on the
    // server.
    if (!writer.Ok()) {
        Log::Error("Cannot spawn \"" + entity.name + "\" on " + Describe(connection) + ": " + writer.Error());
        return;
    }
    connection.Send(writer.Bytes());
}

// Takes a destroyed entity out of the lookups and out of its owner's player list, then tells the
// ready connections. The net id is left in the identity because the Destroy message still needs
// it.
void NetworkServer::OnIdentityDestroyed(NetworkIdentity& identity) {
    byNetId_.erase(identity.netId_);
    std::erase(spawned_, &identity);
    if (identity.owner_ != nullptr) {
        std::erase_if(identity.owner_->playerControllers_, [&](const NetworkConnection::PlayerController& c) {
            return c.entity == &identity.GetEntity();
        });
    }
    if (active_) {
        NetWriter writer;
        Write(writer, MessageType::Destroy);
        writer.WritePacked(identity.netId_);
        SendToReady(writer.Bytes());
    }
    identity.server_ = nullptr;
    identity.owner_ = nullptr;
}

void NetworkServer::Receive() {
    if (!active_) {
        return;
    }
    if (local_ != nullptr) {
        LoopbackConnection::Packet packet;
        // Tests active_ before each packet, because handling the previous one may have stopped the
        // server.
        while (active_ && local_->PollPacket(packet)) {
            HandlePacket(*local_, packet.bytes);
        }
        // A closed loopback is removed only after its remaining packets were handled. The reset
        // comes last, since RemoveConnection recognises the local connection by comparing it with
        // local_.
        if (active_ && !local_->IsOpen()) {
            RemoveConnection(*local_);
            local_.reset();
        }
    }
    TransportEvent event;
    while (active_ && transport_ != nullptr && transport_->Poll(event)) {
        switch (event.kind) {
            case TransportEvent::Kind::Connected: {
                // Refused at once, so a late peer hears no instead of waiting for a seat that stays taken.
                if (SeatedCount() >= seats_) {
                    Log::Warning("Refused a connection: the session's " + std::to_string(seats_) +
                                 " seats are taken");
                    transport_->Disconnect(event.peer);
                    break;
                }
                if (remote_.size() + 1 - SeatedCount() > limits_.spareHandshakes) {
                    Log::Warning("Refused a connection: " + std::to_string(limits_.spareHandshakes) +
                                 " others have not said hello yet");
                    transport_->Disconnect(event.peer);
                    break;
                }
                remote_.push_back(std::make_unique<TransportConnection>(
                    ++lastConnectionId_, "peer " + std::to_string(event.peer), *transport_, event.peer));
                // Starts the hello timer that DropSilentConnections checks; HandleReady ends it.
                awaitingHello_[remote_.back().get()] = scene_.Time().realTime;
                break;
            }
            case TransportEvent::Kind::Disconnected:
                if (TransportConnection* connection = FindByPeer(event.peer)) {
                    RemoveConnection(*connection);
                }
                break;
            case TransportEvent::Kind::Data:
                if (TransportConnection* connection = FindByPeer(event.peer)) {
                    HandlePacket(*connection, event.bytes);
                }
                // Marked peers are dropped here and not inside the handlers, which still hold a
                // reference to the connection that removal would destroy.
                DropMarked();
                break;
        }
    }
    // Timeouts are checked after the events are drained, so a hello that arrived in this same call
    // still counts.
    if (active_ && transport_ != nullptr) {
        DropSilentConnections();
        LogSuppressedErrors(nullptr);
    }
}

// Counts a peer's refused messages in a time window that opens with its first error. If the log
// limit were 5 and the drop limit 100, errors 1 to 5 would be logged, 6 to 100 only counted, and
// the 101st would mark a remote peer for dropping.
void NetworkServer::PeerError(const NetworkConnection& connection, const std::string& text) {
    const double now = scene_.Time().realTime;
    // An expired window is closed first. That erases the entry, so the lookup below starts a new
    // one with a fresh count.
    if (const auto open = peerErrors_.find(&connection);
        open != peerErrors_.end() && now - open->second.windowStart >= limits_.errorWindowSeconds) {
        LogSuppressedErrors(&connection);
    }
    PeerErrors& errors = peerErrors_[&connection];
    if (errors.count == 0) {
        errors.windowStart = now;
    }
    ++errors.count;
    if (errors.count <= limits_.errorsLoggedPerWindow) {
        Log::Error(text);
    } else {
        ++errors.suppressed;
        errors.last = text;
    }
    // Later errors in the same packet may pass the limit again; this keeps one entry, and so one
    // warning, per connection.
    const bool marked = std::any_of(toDrop_.begin(), toDrop_.end(),
                                    [&](const auto& drop) { return drop.first == &connection; });
    // The host's own client is counted and logged like the others but never dropped.
    if (errors.count > limits_.errorsBeforeDrop && &connection != local_.get() && !marked) {
        toDrop_.emplace_back(&connection,
                             "Dropped " + Describe(connection) + ": it sent " + std::to_string(errors.count) +
                                 " messages the host refused in " +
                                 std::to_string(static_cast<int>(limits_.errorWindowSeconds)) + " s");
    }
}

// Ends error windows and sums up what they kept out of the log. With null it closes each window
// whose time is over; with a connection it closes just that one, however young.
void NetworkServer::LogSuppressedErrors(const NetworkConnection* leaving) {
    const double now = scene_.Time().realTime;
    for (auto it = peerErrors_.begin(); it != peerErrors_.end();) {
        PeerErrors& errors = it->second;
        const bool over = leaving != nullptr ? it->first == leaving
                                             : now - errors.windowStart >= limits_.errorWindowSeconds;
        if (!over) {
            ++it;
            continue;
        }
        if (errors.suppressed > 0) {
            // The key is only compared as a pointer, never followed. A key not found in remote_ is
            // taken for the local client, so RemoveConnection must call this while the leaving
            // connection is still listed.
            const auto connection = std::find_if(remote_.begin(), remote_.end(),
                                                 [&](const auto& c) { return c.get() == it->first; });
            const std::string who =
                connection != remote_.end() ? Describe(**connection) : std::string("the host's own client");
            Log::Error(std::to_string(errors.suppressed) + " more errors from " + who + " in " +
                       std::to_string(static_cast<int>(limits_.errorWindowSeconds)) +
                       " s; the last: " + errors.last);
        }
        it = peerErrors_.erase(it);
    }
}

void NetworkServer::DropMarked() {
    // Takes the whole list away first, because RemoveConnection erases from toDrop_ and would
    // otherwise change the list being walked.
    for (const auto& drop : std::exchange(toDrop_, {})) {
        const auto found = std::find_if(remote_.begin(), remote_.end(),
                                        [&](const auto& c) { return c.get() == drop.first; });
        // A disconnected callback for an earlier entry may have stopped the server, or this
        // connection may have gone already, so the pointer is looked up before it is used.
        if (!active_ || found == remote_.end()) {
            continue;
        }
        Log::Warning(drop.second);
        TransportConnection& connection = **found;
        // Copied now, because RemoveConnection destroys the connection and the transport still
        // needs the peer afterwards.
        const PeerId peer = connection.Peer();
        RemoveConnection(connection);
        transport_->Disconnect(peer);
    }
}

void NetworkServer::DropSilentConnections() {
    const double now = scene_.Time().realTime;
    // Collected first and removed in a second loop, since RemoveConnection erases from remote_.
    // None of these is ready, so no disconnected callback runs in between.
    std::vector<TransportConnection*> silent;
    for (const auto& connection : remote_) {
        const auto waiting = awaitingHello_.find(connection.get());
        if (connection->IsReady()) {
            if (waiting != awaitingHello_.end()) {
                awaitingHello_.erase(waiting);
            }
        } else if (waiting != awaitingHello_.end() && now - waiting->second >= HELLO_TIMEOUT_SECONDS) {
            silent.push_back(connection.get());
        }
    }
    for (TransportConnection* connection : silent) {
        Log::Warning("Dropped " + Describe(*connection) + ": it did not say hello within " +
                     std::to_string(static_cast<int>(HELLO_TIMEOUT_SECONDS)) + " s");
        const PeerId peer = connection->Peer();
        RemoveConnection(*connection);
        transport_->Disconnect(peer);
    }
}

// Erases each record keyed by the connection's address, since a later connection could be
// allocated at the same one. A remote connection is destroyed at the end, so the caller's
// reference is dead after this returns; the local one is left for Receive to reset.
void NetworkServer::RemoveConnection(NetworkConnection& connection) {
    awaitingHello_.erase(&connection);
    std::erase_if(toDrop_, [&](const auto& drop) { return drop.first == &connection; });
    LogSuppressedErrors(&connection);
    // One that never said hello never took part: its leaving is nobody's business.
    if (connection.isReady_ && callbacks_.disconnected) {
        // Called while ownership and the player list are intact, so that a handler can still reach
        // the players, for instance through DestroyPlayersForConnection.
        callbacks_.disconnected(connection);
    }
    // Entities the handler left alive stay in the session without an owner instead of pointing at
    // a connection about to go.
    for (NetworkIdentity* identity : spawned_) {
        if (identity->owner_ == &connection) {
            identity->owner_ = nullptr;
        }
    }
    connection.isReady_ = false;
    connection.playerControllers_.clear();
    if (&connection != local_.get()) {
        std::erase_if(remote_, [&](const auto& c) { return c.get() == &connection; });
    }
}

// One packet can carry several messages. Once a message stops the server, those behind it are
// skipped.
void NetworkServer::HandlePacket(NetworkConnection& connection, std::span<const std::uint8_t> packet) {
    const bool whole = NetworkConnection::SplitPacket(packet, [&](std::span<const std::uint8_t> message) {
        if (active_) {
            HandleMessage(connection, message);
        }
    });
    if (!whole) {
        PeerError(connection, "Dropped the rest of a malformed packet from " + Describe(connection) +
                                  ": a message length runs past its end");
    }
}

void NetworkServer::HandleMessage(NetworkConnection& connection, std::span<const std::uint8_t> message) {
    NetReader reader(message, this);
    const auto type = Read<MessageType>(reader);
    if (!reader.Ok()) {
        PeerError(connection, "Dropped an empty message from " + Describe(connection));
        return;
    }
    switch (type) {
        case MessageType::Ready:
            HandleReady(connection);
            return;
        case MessageType::AddPlayer:
            HandleAddPlayer(connection, reader);
            return;
        case MessageType::Command:
            HandleCommand(connection, reader);
            return;
        case MessageType::ClientCall:
            HandleClientCallAtServer(connection, reader);
            return;
        case MessageType::TransformAck: {
            const auto ack = Read<TransformAck>(reader);
            // Bytes left over count as malformed too, so the message must match its expected
            // layout exactly.
            if (!reader.Ok() || !reader.AtEnd()) {
                PeerError(connection,
                          "Dropped a malformed transform acknowledgement from " + Describe(connection));
            } else if (callbacks_.transformAck) {
                callbacks_.transformAck(connection, ack.sequence);
            }
            return;
        }
        // Types that only the server sends, such as Spawn, Update and Destroy, end here as well
        // when a client sends them.
        default:
            PeerError(connection, "Dropped a message of unexpected type " +
                                      std::to_string(static_cast<std::uint32_t>(type)) + " from " +
                                      Describe(connection));
            return;
    }
}

// Turns a connected peer into a participant, in the order connected callback, spawns, ready
// callback. A repeated hello is ignored, so the callbacks and spawns do not run twice.
void NetworkServer::HandleReady(NetworkConnection& connection) {
    if (connection.isReady_) {
        return;
    }
    const bool remote = &connection != local_.get();
    // Seats are checked again because several peers can connect while one is free. With 4 seats
    // and 3 taken, two newcomers both pass the check in Receive; the first hello takes the last
    // seat and the second is refused here.
    if (remote && SeatedCount() >= seats_) {
        toDrop_.emplace_back(&connection, "Refused " + Describe(connection) + ": the session's " +
                                              std::to_string(seats_) + " seats are taken");
        return;
    }
    // Set before the callbacks, so they already see the connection as ready and a remote one as
    // seated.
    connection.isReady_ = true;
    awaitingHello_.erase(&connection);
    // With its hello a remote peer becomes part of the session.
    if (remote && callbacks_.connected) {
        callbacks_.connected(connection);
        // The callback may have stopped the server; nothing more may be sent then.
        if (!active_) {
            return;
        }
    }
    // While no remote client was ready, SendDirtyFields left the dirty bits standing. Without
    // clearing them here, the next update would repeat values the spawns below already contain.
    if (&connection != local_.get() && fieldsHeldBack_) {
        // Its spawns carry every field, and no other remote client waits for the held-back changes.
        fieldsHeldBack_ = false;
        for (NetworkIdentity* identity : spawned_) {
            for (NetComponent* component : identity->NetComponents()) {
                component->ClearDirtyBits();
            }
        }
    }
    for (NetworkIdentity* identity : spawned_) {
        SendSpawn(*identity, connection);
    }
    // Comes after the spawns, so messages sent from this callback are queued behind the entities
    // they may refer to.
    if (callbacks_.ready) {
        callbacks_.ready(connection);
    }
}

void NetworkServer::HandleAddPlayer(NetworkConnection& connection, NetReader& reader) {
    const int playerControllerId = Read<int>(reader);
    if (!reader.Ok() || !reader.AtEnd()) {
        PeerError(connection, "Dropped a malformed add-player message from " + Describe(connection));
        return;
    }
    // Valid ids run from 0 to MAX_PLAYER_CONTROLLERS - 1, and an id in use is refused before the
    // callback builds an entity for it.
    if (!connection.isReady_ || playerControllerId < 0 || playerControllerId >= MAX_PLAYER_CONTROLLERS ||
        connection.PlayerFor(playerControllerId) != nullptr) {
        PeerError(connection, "Refused player controller " + std::to_string(playerControllerId) + " for " +
                                  Describe(connection) + ": not ready, out of range or already added");
        return;
    }
    if (callbacks_.addPlayer) {
        callbacks_.addPlayer(connection, playerControllerId);
    }
}

// Runs a client's call on a component only after the call id, the entity, its owner and the target
// component have each been checked. Each failed check ends the command and counts as a peer error.
void NetworkServer::HandleCommand(NetworkConnection& connection, NetReader& reader) {
    const auto header = Read<CallHeader>(reader);
    if (!reader.Ok()) {
        PeerError(connection,
                  "Dropped a malformed command from " + Describe(connection) + ": " + reader.Error());
        return;
    }
    const RemoteCallRegistry& registry = RemoteCallRegistry::Instance();
    const RemoteCallInfo* call = registry.Find(header.callId);
    // A registered call of another kind is refused too, so a client cannot start it by sending its
    // id as a command.
    if (call == nullptr || call->kind != RemoteCallKind::Command) {
        PeerError(connection, "Dropped unknown command " + registry.NameOf(header.callId) + " from " +
                                  Describe(connection));
        return;
    }
    NetworkIdentity* identity = FindIdentity(header.netId);
    if (identity == nullptr) {
        PeerError(connection, "Dropped command " + call->name + " from " + Describe(connection) +
                                  ": no entity has net id " + std::to_string(header.netId));
        return;
    }
    // The sender may only drive its own side.
    if (identity->owner_ != &connection) {
        PeerError(connection, "Refused command " + call->name + " from " + Describe(connection) +
                                  ": it does not own net id " + std::to_string(header.netId));
        return;
    }
    NetComponent* target = identity->CallTarget(*call);
    if (target == nullptr) {
        PeerError(connection, "Dropped command " + call->name + ": net id " + std::to_string(header.netId) +
                                  " has no " + call->className);
        return;
    }
    // The arguments get a reader of their own that covers just the bytes behind the header.
    NetReader arguments(reader.ReadRest(), this);
    registry.Receive(*call, *target, arguments);
}

// Runs nothing: the name is looked up for the log alone, and each such message counts as an error
// against the sender.
void NetworkServer::HandleClientCallAtServer(NetworkConnection& connection, NetReader& reader) {
    const auto header = Read<CallHeader>(reader);
    const std::string name = RemoteCallRegistry::Instance().NameOf(header.callId);
    PeerError(connection, "RPC " + name + " called on server.");
}

bool NetworkServer::HasReadyRemote() const {
    return std::any_of(remote_.begin(), remote_.end(), [](const auto& c) { return c->IsReady(); });
}

// Sends changed fields as one update per entity. With no ready remote client the dirty bits stay
// set, and the flag tells HandleReady to clear them when one joins.
void NetworkServer::SendDirtyFields() {
    if (!active_) {
        return;
    }
    if (!HasReadyRemote()) {
        fieldsHeldBack_ = true;
        return;
    }
    for (NetworkIdentity* identity : spawned_) {
        const std::vector<NetComponent*> components = identity->NetComponents();
        UpdateHeader header;
        header.netId = identity->netId_;
        for (const NetComponent* component : components) {
            if (component->DirtyBits() != 0) {
                // Each component sets the bit of its slot: dirty components in slots 0 and 3 give
                // binary 1001, which is 9.
                header.componentMask |= 1u << component->NetSlot();
            }
        }
        if (header.componentMask == 0) {
            continue;
        }
        NetWriter writer;
        Write(writer, MessageType::Update);
        Serialize(writer, header);
        // Walks the same list again, so the states follow each other in list order. The mask alone
        // says which ones are present; no slots are written, unlike in a spawn.
        for (NetComponent* component : components) {
            if ((header.componentMask & (1u << component->NetSlot())) != 0) {
                component->SerializeState(writer, false);
                component->ClearDirtyBits();
            }
        }
        if (!writer.Ok()) {
            Log::Error("Cannot send the fields of \"" + identity->GetEntity().name + "\": " + writer.Error());
            continue;
        }
        // The host's own client shares the host's entities, so only remote clients need the values.
        for (const auto& connection : remote_) {
            if (connection->IsReady()) {
                connection->Send(writer.Bytes());
            }
        }
    }
}

// Connections go first, so that whatever they pass to the transport leaves with the transport's
// own flush. A session with only the loopback has no transport to flush.
void NetworkServer::Flush() {
    for (NetworkConnection* connection : Connections()) {
        connection->Flush();
    }
    if (transport_ != nullptr) {
        transport_->Flush();
    }
}

}  // namespace sixdice
