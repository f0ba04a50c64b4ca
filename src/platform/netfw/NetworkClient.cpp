/*
 * Runs the client's end of a session: it drains packets from the loopback link or the transport,
 * splits them into messages and hands each to a handler by its type. The handlers share objects_,
 * the map from net id to identity, which spawns fill and destroys empty. Connect or ConnectLocal
 * has to come first, as Receive does nothing on an inactive client. With host_ set, spawns
 * register the host's own entities, and field updates and transform snapshots are not applied.
 * Outgoing messages queue in the connection until Flush.
 */
#include "platform/netfw/NetworkClient.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetComponent.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkServer.h"
#include "platform/netfw/NetworkTransform.h"
#include "platform/netfw/SpawnRegistry.h"
#include "platform/netfw/TransformDelta.h"
#include "platform/netfw/TransformSnapshot.h"

namespace sixdice {

namespace {

// Refuses NaN and infinite values, and a quaternion too close to zero length to be normalized into
// a rotation.
bool IsSanePose(const Vec3& position, const Quat& rotation) {
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                        std::isfinite(rotation.w);
    return finite && glm::length(rotation) > 1e-6f;
}

}  // namespace

NetworkClient::NetworkClient(Scene& scene, const SpawnRegistry& templates, Callbacks callbacks)
    : scene_(scene), templates_(templates), callbacks_(std::move(callbacks)) {}

NetworkClient::~NetworkClient() {
    Stop();
    // Stop returns early on a client that is not active, yet HandleMessage is public and can
    // register identities without a start. Those must not keep a pointer to a client that is gone.
    for (const auto& [netId, identity] : objects_) {
        identity->client_ = nullptr;
    }
}

// Returns true once the attempt is under way; connected_ stays false until Receive sees the
// Connected event. On failure no member has changed, and the transport passed in is destroyed.
bool NetworkClient::Connect(std::unique_ptr<Transport> transport, const std::string& address,
                            std::uint16_t port) {
    if (transport == nullptr) {
        return false;
    }
    const std::optional<PeerId> peer = transport->Connect(address, port);
    if (!peer) {
        return false;
    }
    transport_ = std::move(transport);
    remote_ =
        std::make_unique<TransportConnection>(0, address + ":" + std::to_string(port), *transport_, *peer);
    active_ = true;
    return true;
}

// Sets connected_ directly and does not call the connected callback. The host is held as a plain
// pointer, so it must outlive this client's use of it.
void NetworkClient::ConnectLocal(NetworkServer& host, std::unique_ptr<LoopbackConnection> link) {
    host_ = &host;
    local_ = std::move(link);
    active_ = true;
    connected_ = true;
}

void NetworkClient::Stop() {
    if (!active_) {
        return;
    }
    // Cleared before anything else, so that a nested Stop returns at once and the loops in Receive
    // end after the current packet or event.
    active_ = false;
    connected_ = false;
    if (NetworkConnection* connection = Connection()) {
        // Messages still queued are sent before the link closes; after Disconnect it would be too
        // late for them.
        connection->Flush();
        connection->Disconnect();
    }
    if (transport_ != nullptr) {
        transport_->Flush();
        transport_->Shutdown();
    }
    // Destroying an entity can lead back to OnIdentityDestroyed, which erases from objects_.
    // Moving the map out first keeps this loop's iterators valid.
    const auto objects = std::exchange(objects_, {});
    for (const auto& [netId, identity] : objects) {
        identity->client_ = nullptr;
        identity->isLocalPlayer_ = false;
        // On the host the entities belong to the server, so they are only detached from this
        // client, not destroyed.
        if (host_ == nullptr) {
            scene_.Destroy(identity->GetEntity());
        }
    }
}

// Null before the first Connect or ConnectLocal. Stop keeps the link objects, so the result is
// still usable after it.
NetworkConnection* NetworkClient::Connection() const {
    if (local_ != nullptr) {
        return local_.get();
    }
    return remote_.get();
}

void NetworkClient::Ready() {
    NetWriter writer;
    Write(writer, MessageType::Ready);
    Send(writer.Bytes());
}

void NetworkClient::AddPlayer(int playerControllerId) {
    NetWriter writer;
    Write(writer, MessageType::AddPlayer);
    Write(writer, playerControllerId);
    Send(writer.Bytes());
}

// Queues the message until the next Flush. Before the connection is up, or after it is lost, the
// message is dropped with a warning and is not kept for later.
void NetworkClient::Send(std::span<const std::uint8_t> message, Channel channel) {
    if (!connected_) {
        Log::Warning("Dropped a message to the host: the client is not connected");
        return;
    }
    Connection()->Send(message, channel);
}

Entity* NetworkClient::FindByNetId(std::uint32_t netId) const {
    NetworkIdentity* identity = FindIdentity(netId);
    return identity != nullptr ? &identity->GetEntity() : nullptr;
}

NetworkIdentity* NetworkClient::FindIdentity(std::uint32_t netId) const {
    const auto it = objects_.find(netId);
    return it != objects_.end() ? it->second : nullptr;
}

void NetworkClient::OnIdentityDestroyed(NetworkIdentity& identity) {
    const auto it = objects_.find(identity.netId_);
    // The net id may by now lead to another identity, or to none. Only an entry that points at
    // this very identity is erased.
    if (it != objects_.end() && it->second == &identity) {
        objects_.erase(it);
    }
    identity.client_ = nullptr;
}

// A connection attempt that fails is reported too, because active_ is already true while
// connected_ is still false. The client stays active afterwards, so its owner still has to call
// Stop.
void NetworkClient::ReportDisconnect() {
    if (!connected_ && !active_) {
        return;
    }
    connected_ = false;
    if (callbacks_.disconnected) {
        callbacks_.disconnected(*Connection());
    }
}

void NetworkClient::Receive() {
    if (!active_) {
        return;
    }
    if (local_ != nullptr) {
        LoopbackConnection::Packet packet;
        // A message handler may stop the client, so active_ is tested again before each packet.
        while (active_ && local_->PollPacket(packet)) {
            HandlePacket(packet.bytes);
        }
        // The link is checked only after its queue is empty, so that messages sent just before the
        // host closed it are still handled. ReportDisconnect clears connected_, which keeps the
        // next Receive from reporting the same loss again.
        if (active_ && connected_ && !local_->IsOpen()) {
            ReportDisconnect();
        }
        return;
    }
    TransportEvent event;
    while (active_ && transport_ != nullptr && transport_->Poll(event)) {
        if (event.peer != remote_->Peer()) {
            continue;
        }
        switch (event.kind) {
            case TransportEvent::Kind::Connected:
                connected_ = true;
                if (callbacks_.connected) {
                    callbacks_.connected(*remote_);
                }
                break;
            case TransportEvent::Kind::Disconnected:
                ReportDisconnect();
                break;
            case TransportEvent::Kind::Data:
                HandlePacket(event.bytes);
                break;
        }
    }
}

// The order matters: the connection first hands its batched packets to the transport, then the
// transport pushes them out. Reversed, they would wait for the next call.
void NetworkClient::Flush() {
    if (NetworkConnection* connection = Connection()) {
        connection->Flush();
    }
    if (transport_ != nullptr) {
        transport_->Flush();
    }
}

void NetworkClient::HandlePacket(std::span<const std::uint8_t> packet) {
    const bool whole = NetworkConnection::SplitPacket(packet, [&](std::span<const std::uint8_t> message) {
        // One message may stop the client; the ones after it in the same packet are then skipped.
        if (active_) {
            HandleMessage(message);
        }
    });
    if (!whole) {
        Log::Error(
            "Dropped the rest of a malformed packet from the host: a message length runs past its end");
    }
}

void NetworkClient::HandleMessage(std::span<const std::uint8_t> message) {
    // The reader gets this client as its resolver, so that entity references in a message are
    // looked up among this client's objects.
    NetReader reader(message, this);
    const auto type = Read<MessageType>(reader);
    if (!reader.Ok()) {
        Log::Error("Dropped an empty message from the host");
        return;
    }
    switch (type) {
        case MessageType::Spawn:
            HandleSpawn(reader);
            return;
        case MessageType::Destroy:
            HandleDestroy(reader);
            return;
        case MessageType::Update:
            HandleUpdate(reader);
            return;
        case MessageType::ClientCall:
            HandleClientCall(reader);
            return;
        case MessageType::Command:
            HandleCommandAtClient(reader);
            return;
        case MessageType::TransformDelta:
            HandleTransformDelta(reader);
            return;
        default:
            Log::Error("Dropped a message of unexpected type " +
                       std::to_string(static_cast<std::uint32_t>(type)) + " from the host");
            return;
    }
}

// Makes an identity known to this client. The id, the flags and the map entry are set before any
// callback runs, so a component can already find itself by net id. OnStartClient reaches all
// components before the first OnStartLocalPlayer.
void NetworkClient::Register(NetworkIdentity& identity, std::uint32_t netId, bool isLocalPlayer,
                             int playerControllerId) {
    identity.netId_ = netId;
    identity.client_ = this;
    identity.isLocalPlayer_ = isLocalPlayer;
    identity.playerControllerId_ = playerControllerId;
    objects_[netId] = &identity;
    for (NetComponent* component : identity.NetComponents()) {
        component->OnStartClient();
    }
    if (isLocalPlayer) {
        for (NetComponent* component : identity.NetComponents()) {
            component->OnStartLocalPlayer();
        }
    }
}

// Builds a copy of a host entity, or adopts the host's own one. The header, the id and the
// template are checked before anything is created. The component states are then read in full
// before any is committed, so a bad message leaves no entity behind.
void NetworkClient::HandleSpawn(NetReader& reader) {
    const auto header = Read<SpawnHeader>(reader);
    const std::uint32_t componentCount = reader.ReadPacked();
    if (!reader.Ok() || header.netId == 0 || !IsSanePose(header.position, header.rotation)) {
        Log::Error("Dropped a malformed spawn message: " +
                   (reader.Ok() ? "bad net id or pose" : reader.Error()));
        return;
    }
    if (objects_.contains(header.netId)) {
        Log::Error("Dropped a spawn message: net id " + std::to_string(header.netId) +
                   " already exists here");
        return;
    }
    // The host's entity already holds the current pose and values, so the rest of the message is
    // not read.
    if (host_ != nullptr) {
        // Gone again on the host before this message arrived: nothing to know about.
        if (NetworkIdentity* identity = host_->FindIdentity(header.netId)) {
            Register(*identity, header.netId, header.isLocalPlayer, header.playerControllerId);
        }
        return;
    }
    if (templates_.Find(header.templateId) == nullptr) {
        Log::Error("Dropped a spawn message: unknown spawn template \"" + header.templateId + "\"");
        return;
    }
    Entity& entity = *templates_.Instantiate(scene_, header.templateId);
    entity.SetPositionAndRotation(header.position, header.rotation);
    NetworkIdentity& identity = *entity.GetComponent<NetworkIdentity>();
    const std::vector<NetComponent*> components = identity.NetComponents();
    // The lowest slot still accepted. After slots 0 and 2 it is 3, so a second 2 or a late 1 fails
    // the reader, while gaps are allowed.
    std::uint32_t nextSlot = 0;
    for (std::uint32_t i = 0; i < componentCount && reader.Ok(); ++i) {
        const std::uint32_t slot = reader.ReadPacked();
        NetComponent* component = reader.Ok() ? identity.ComponentInSlot(slot) : nullptr;
        // Ascending slots: each component's state is read at most once.
        if (reader.Ok() && (component == nullptr || slot < nextSlot)) {
            reader.Fail("no component in slot " + std::to_string(slot));
        }
        if (reader.Ok()) {
            component->DeserializeState(reader, true);
            nextSlot = slot + 1;
        }
    }
    // Bytes left over count as a failure too: they mean that host and client disagree on the
    // layout of some component.
    if (!reader.Ok() || !reader.AtEnd()) {
        for (NetComponent* component : components) {
            component->DiscardState();
        }
        scene_.Destroy(entity);
        Log::Error("Dropped a spawn message for \"" + header.templateId +
                   "\": its state does not fit the template" +
                   (reader.Ok() ? std::string() : " (" + reader.Error() + ")"));
        return;
    }
    // Committed before Register, so that OnStartClient and OnStartLocalPlayer run with the spawned
    // values in place.
    for (NetComponent* component : components) {
        component->CommitState();
    }
    Register(identity, header.netId, header.isLocalPlayer, header.playerControllerId);
}

void NetworkClient::HandleDestroy(NetReader& reader) {
    const auto netId = Read<std::uint32_t>(reader);
    if (!reader.Ok() || !reader.AtEnd()) {
        Log::Error("Dropped a malformed destroy message");
        return;
    }
    NetworkIdentity* identity = FindIdentity(netId);
    if (identity == nullptr) {
        return;  // the host's own client has already let go of it
    }
    // The map holds plain pointers, so erasing the entry leaves the identity alive for the lines
    // below. It is detached before the entity is destroyed.
    objects_.erase(netId);
    identity->client_ = nullptr;
    identity->isLocalPlayer_ = false;
    if (host_ == nullptr) {
        scene_.Destroy(identity->GetEntity());
    }
}

// Applies changed fields all or nothing: if the component in slot 2 fails to read, what slot 0 has
// already read is discarded with it.
void NetworkClient::HandleUpdate(NetReader& reader) {
    const auto header = Read<UpdateHeader>(reader);
    if (!reader.Ok()) {
        Log::Error("Dropped a malformed field update: " + reader.Error());
        return;
    }
    NetworkIdentity* identity = FindIdentity(header.netId);
    if (identity == nullptr) {
        Log::Warning("Dropped a field update for unknown net id " + std::to_string(header.netId));
        return;
    }
    if (host_ != nullptr) {
        return;  // shares the host's values already
    }
    const std::vector<NetComponent*> components = identity->NetComponents();
    // The states follow one another in ascending slot order without slot numbers; the mask alone
    // tells whose they are. A mask of 5 (binary 101) means slot 0, then slot 2. A set bit without
    // a component has to fail the message, as the length of its state is unknown.
    for (std::uint32_t slot = 0; slot < 32 && reader.Ok(); ++slot) {
        if ((header.componentMask & (1u << slot)) == 0) {
            continue;
        }
        if (NetComponent* component = identity->ComponentInSlot(slot)) {
            component->DeserializeState(reader, false);
        } else {
            reader.Fail("no component in slot " + std::to_string(slot));
        }
    }
    if (!reader.Ok() || !reader.AtEnd()) {
        for (NetComponent* component : components) {
            component->DiscardState();
        }
        Log::Error("Dropped a malformed field update for net id " + std::to_string(header.netId) +
                   (reader.Ok() ? std::string() : ": " + reader.Error()));
        return;
    }
    for (NetComponent* component : components) {
        component->CommitState();
    }
}

// Resolves the call id, then the object, then the component on it that takes the call. Commands
// are refused here even when their id is known.
void NetworkClient::HandleClientCall(NetReader& reader) {
    const auto header = Read<CallHeader>(reader);
    if (!reader.Ok()) {
        Log::Error("Dropped a malformed client call: " + reader.Error());
        return;
    }
    const RemoteCallRegistry& registry = RemoteCallRegistry::Instance();
    const RemoteCallInfo* call = registry.Find(header.callId);
    if (call == nullptr) {
        Log::Error("Dropped unknown client call " + registry.NameOf(header.callId));
        return;
    }
    if (call->kind == RemoteCallKind::Command) {
        Log::Error("Command " + call->name + " called on client.");
        return;
    }
    NetworkIdentity* identity = FindIdentity(header.netId);
    if (identity == nullptr) {
        Log::Warning("Dropped client call " + call->name + " for unknown net id " +
                     std::to_string(header.netId));
        return;
    }
    NetComponent* target = identity->CallTarget(*call);
    if (target == nullptr) {
        Log::Error("Dropped client call " + call->name + ": net id " + std::to_string(header.netId) +
                   " has no " + call->className);
        return;
    }
    // The arguments get a reader of their own, which starts right after the header and ends with
    // the message.
    NetReader arguments(reader.ReadRest(), this);
    registry.Receive(*call, *target, arguments);
}

// The command is only logged by name; nothing is run.
void NetworkClient::HandleCommandAtClient(NetReader& reader) {
    const auto header = Read<CallHeader>(reader);
    Log::Error("Command " + RemoteCallRegistry::Instance().NameOf(header.callId) + " called on client.");
}

// Null when the sequence was never received or its table has already been dropped from the front
// of the deque.
const PoseTable* NetworkClient::ReceivedPoses(std::uint32_t sequence) const {
    for (const PoseTable& table : receivedPoses_) {
        if (table.sequence == sequence) {
            return &table;
        }
    }
    return nullptr;
}

// Rebuilds poses from a delta against tables received earlier, stores the result as a possible
// baseline, acknowledges it and, unless it is out of date, passes the poses to the transforms. A
// delta that fails to decode is not acknowledged, so the host is not told it can build on it.
void NetworkClient::HandleTransformDelta(NetReader& reader) {
    auto delta = Read<TransformDelta>(reader);
    if (!reader.Ok() || !reader.AtEnd()) {
        Log::Error("Dropped a malformed transform snapshot" +
                   (reader.Ok() ? std::string(": bytes after its end") : ": " + reader.Error()));
        return;
    }
    if (host_ != nullptr) {
        return;  // the host's own client shows the host's bodies as they are
    }
    // Has to come before the baseline lookup: the tables are stored under unwrapped sequences, and
    // the ages are subtracted from one.
    delta.sequence = UnwrapSequence(delta.sequence, newestSequence_);
    Baselines baselines{};
    // Each age counts back from the baseline before it, not from the delta itself. For sequence
    // 100 with ages 3 and 5 the baselines are 97 and 92. An age of 0 ends the list.
    std::uint32_t later = delta.sequence;
    for (size_t i = 0; i < baselines.size() && delta.baselineAges[i] != 0; ++i) {
        later -= delta.baselineAges[i];
        baselines[i] = ReceivedPoses(later);
        if (baselines[i] == nullptr) {
            Log::Error("Dropped a transform snapshot built on poses this client never acknowledged");
            return;
        }
    }
    std::string error;
    const std::optional<std::vector<TransformSnapshot>> poses = ApplyTransformDelta(delta, baselines, error);
    if (!poses) {
        Log::Error("Dropped a malformed transform snapshot: " + error);
        return;
    }
    const std::uint32_t hostTimeMs = HostTimeMs(delta, baselines);
    // Sends can arrive out of order, so an older one must not move this back.
    newestSequence_ = std::max(newestSequence_, delta.sequence);
    // A repeated send is not stored twice, but it is acknowledged again below, since the first
    // acknowledgement went out unreliably and may be lost. Without any baseline, baselines[0] is
    // null here.
    if (ReceivedPoses(delta.sequence) == nullptr) {
        receivedPoses_.push_back(MergePoses(baselines[0], delta.sequence, hostTimeMs, *poses));
        // The host builds on the latest tables acknowledged. A resting pose is sent once, reliably,
        // on the tables of its time: it must still find them after seconds of resends, while ENet
        // would still wait for it (its time-out is 5 s, about 150 sends).
        constexpr std::size_t KEPT_TABLES = 256;
        if (receivedPoses_.size() > KEPT_TABLES) {
            receivedPoses_.pop_front();
        }
    }
    // Sent only once the table is stored, and before the check for outdated poses, because an
    // overtaken table can still serve the host as a baseline.
    if (NetworkConnection* connection = Connection()) {
        NetWriter writer;
        Write(writer, MessageType::TransformAck);
        Write(writer, TransformAck{delta.sequence});
        connection->Send(writer.Bytes(), Channel::Unreliable);
    }
    // A send overtaken by a later one holds older poses: its table serves as a baseline, no more.
    if (newestPoseTimeMs_ && hostTimeMs < *newestPoseTimeMs_) {
        return;
    }
    // After a send for 5000 ms, one for 4980 ms has returned above, but another for 5000 ms gets
    // here, so two sends of the same host time both take effect.
    newestPoseTimeMs_ = hostTimeMs;
    const double hostTime = hostTimeMs / 1000.0;
    // Pairs the host's time with the local time of this frame. Outdated sends never get this far,
    // so the host times observed do not run backwards.
    snapshotClock_.Observe(hostTime, scene_.Time().realTime);
    // A body that is missing or has no NetworkTransform is skipped on its own; the other poses of
    // the send still apply.
    for (const TransformSnapshot& snapshot : *poses) {
        NetworkIdentity* identity = FindIdentity(snapshot.netId);
        if (identity == nullptr) {
            continue;  // unreliable poses may overtake a spawn or trail a destroy
        }
        NetworkTransform* transform = identity->GetEntity().GetComponent<NetworkTransform>();
        if (transform == nullptr) {
            Log::Error("Dropped a transform snapshot for net id " + std::to_string(snapshot.netId) +
                       ": it has no NetworkTransform");
            continue;
        }
        transform->ReceiveSnapshot(hostTime, snapshot.Position(), *snapshot.Rotation(), snapshot.atRest);
    }
}

}  // namespace sixdice
