/*
 * Gives a networked component its role queries, its field state and its remote calls. Role queries
 * go to the entity's NetworkIdentity and answer 0 or false when there is none. Field state is
 * written straight from the registered fields, but read in two steps: DeserializeState stages
 * values, then CommitState or DiscardState settles them. For a call, a Prepare method checks the
 * role, BeginCallMessage writes the header, and a Deliver method sends the finished message.
 */
#include "platform/netfw/NetComponent.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkServer.h"

namespace sixdice {

NetworkIdentity* NetComponent::Identity() const {
    return GetEntity().GetComponent<NetworkIdentity>();
}

std::uint32_t NetComponent::NetId() const {
    const NetworkIdentity* identity = Identity();
    return identity != nullptr ? identity->NetId() : 0;
}

bool NetComponent::IsServer() const {
    const NetworkIdentity* identity = Identity();
    return identity != nullptr && identity->IsServer();
}

bool NetComponent::IsClient() const {
    const NetworkIdentity* identity = Identity();
    return identity != nullptr && identity->IsClient();
}

bool NetComponent::IsLocalPlayer() const {
    const NetworkIdentity* identity = Identity();
    return identity != nullptr && identity->IsLocalPlayer();
}

bool NetComponent::HasAuthority() const {
    const NetworkIdentity* identity = Identity();
    return identity != nullptr && identity->HasAuthority();
}

// Bits follow registration order: the first field gets 1, the third gets 4. Nothing on the wire
// names a field, so both peers must register the same fields in the same order.
std::uint32_t NetComponent::RegisterSyncField(SyncFieldBase& field) {
    if (syncFields_.size() >= 32) {
        Log::Error("A NetComponent can have at most 32 SyncFields; the 33rd is never sent");
        // A zero bit matches no mask, and the field stays out of the list, so initial state skips
        // it too.
        return 0;
    }
    syncFields_.push_back(&field);
    return 1u << (syncFields_.size() - 1);
}

bool NetComponent::SerializeState(NetWriter& writer, bool initialState) const {
    if (syncFields_.empty()) {
        return false;
    }
    if (initialState) {
        for (const SyncFieldBase* field : syncFields_) {
            field->Write(writer);
        }
        return true;
    }
    // With the first and third fields dirty the mask is 5, followed by those two values. The dirty
    // bits stay set until ClearDirtyBits.
    writer.WritePacked(dirtyBits_);
    for (const SyncFieldBase* field : syncFields_) {
        if ((dirtyBits_ & field->Bit()) != 0) {
            field->Write(writer);
        }
    }
    return dirtyBits_ != 0;
}

void NetComponent::DeserializeState(NetReader& reader, bool initialState) {
    if (syncFields_.empty()) {
        return;
    }
    // Initial state carries no mask, so all bits are assumed set and every field is read.
    const std::uint32_t mask = initialState ? ~0u : reader.ReadPacked();
    for (SyncFieldBase* field : syncFields_) {
        if ((mask & field->Bit()) != 0) {
            field->ReadStaged(reader);
        }
    }
}

void NetComponent::CommitState() {
    for (SyncFieldBase* field : syncFields_) {
        field->CommitStaged();
    }
}

void NetComponent::DiscardState() {
    for (SyncFieldBase* field : syncFields_) {
        field->DiscardStaged();
    }
}

// A host is both client and server and runs the body here; a pure client sends; without the client
// role the command is refused.
NetComponent::CommandRoute NetComponent::PrepareCommand(std::uint32_t id) const {
    if (!IsClient()) {
        Log::Error("Command function " + RemoteCallRegistry::Instance().NameOf(id) + " called on server.");
        return CommandRoute::Refused;
    }
    return IsServer() ? CommandRoute::RunHere : CommandRoute::Send;
}

bool NetComponent::PrepareClientCall(std::uint32_t id) const {
    if (!IsServer()) {
        Log::Error("RPC Function " + RemoteCallRegistry::Instance().NameOf(id) + " called on client.");
        return false;
    }
    return true;
}

void NetComponent::BeginCallMessage(NetWriter& writer, MessageType type, std::uint32_t id) const {
    Write(writer, type);
    CallHeader header{NetId(), id};
    Serialize(writer, header);
}

void NetComponent::DeliverCommand(const NetWriter& writer, std::uint32_t id) const {
    if (!writer.Ok()) {
        Log::Error("Cannot send command " + RemoteCallRegistry::Instance().NameOf(id) + ": " +
                   writer.Error());
        return;
    }
    // Identity() is not checked for null: this is reached only after PrepareCommand has chosen
    // Send, which requires an identity with the client role.
    Identity()->Client()->Send(writer.Bytes());
}

void NetComponent::DeliverClientCall(const NetWriter& writer, std::uint32_t id) const {
    if (!writer.Ok()) {
        Log::Error("Cannot send client call " + RemoteCallRegistry::Instance().NameOf(id) + ": " +
                   writer.Error());
        return;
    }
    Identity()->Server()->SendToReady(writer.Bytes());
}

}  // namespace sixdice
