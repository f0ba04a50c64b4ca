#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/RemoteCallRegistry.h"
#include "platform/netfw/Serialize.h"
#include "platform/netfw/SyncField.h"

namespace sixdice {

class NetworkIdentity;

// A component of a networked entity; the host's copy is authoritative. It owns SyncFields (host to
// clients), commands (`Cmd...`, owning client to host) and client calls (`Rpc...`, host to every
// client). It needs a NetworkIdentity on the same entity, so build it from a registered spawn template.
// In a derived class: fields as members (`SyncField<bool> isVisible{*this};`), the calls registered in
// the constructor with RegisterRemoteCallsOnce, and each call sent through SendCommand/SendClientCall
// naming its identifier and its body (`SendCommand(CMD_TAP, &Die::CmdTap, die)`).
// Network state (ids, IsServer, IsLocalPlayer) is known from OnStart... on, not yet in Awake.
class NetComponent : public Component {
public:
    NetworkIdentity* Identity() const;
    std::uint32_t NetId() const;
    bool IsServer() const;
    bool IsClient() const;
    bool IsLocalPlayer() const;
    bool HasAuthority() const;

    std::uint32_t DirtyBits() const { return dirtyBits_; }
    void SetDirtyBit(std::uint32_t bit) { dirtyBits_ |= bit; }
    void ClearDirtyBits() { dirtyBits_ = 0; }
    std::size_t SyncFieldCount() const { return syncFields_.size(); }
    // Position among the NetComponents of the template the entity was built from; the same on every
    // peer even after one of them removes a component. -1 for one added later, which never travels.
    int NetSlot() const { return netSlot_; }

    // Initial state: every field in bit order, no mask. Update: the mask (packed) and the dirty fields,
    // or a zero mask alone. Returns whether anything changed. A class without fields writes nothing.
    bool SerializeState(NetWriter& writer, bool initialState) const;
    // Reads into staging; CommitState applies it once the whole message has been read intact.
    void DeserializeState(NetReader& reader, bool initialState);
    void CommitState();
    void DiscardState();

    // Called by the framework: on the host when spawned, on each client when its copy is known
    // there (the host's own client included), and when the entity becomes this process's local player.
    virtual void OnStartServer() {}
    virtual void OnStartClient() {}
    virtual void OnStartLocalPlayer() {}

protected:
    NetComponent() = default;

    // The sending guards: no client here -> error; on the host -> the body runs at once, no message;
    // otherwise a command message to the host.
    template <class Self, class... Params, class... Args>
    void SendCommand(std::uint32_t id, void (Self::*body)(Params...), const Args&... args) {
        static_assert(sizeof...(Params) == sizeof...(Args), "one argument per parameter");
        switch (PrepareCommand(id)) {
            case CommandRoute::Refused:
                return;
            case CommandRoute::RunHere:
                (static_cast<Self*>(this)->*body)(args...);
                return;
            case CommandRoute::Send:
                break;
        }
        NetWriter writer;
        BeginCallMessage(writer, MessageType::Command, id);
        (sixdice::Write<std::decay_t<Params>>(writer, args), ...);
        DeliverCommand(writer, id);
    }

    // Not on the server -> error; otherwise to every ready client, the host's own included, which then
    // runs the body through its local client. The body is named only to fix the argument encodings.
    template <class Self, class... Params, class... Args>
    void SendClientCall(std::uint32_t id, void (Self::*)(Params...), const Args&... args) {
        static_assert(sizeof...(Params) == sizeof...(Args), "one argument per parameter");
        if (!PrepareClientCall(id)) {
            return;
        }
        NetWriter writer;
        BeginCallMessage(writer, MessageType::ClientCall, id);
        (sixdice::Write<std::decay_t<Params>>(writer, args), ...);
        DeliverClientCall(writer, id);
    }

private:
    friend class SyncFieldBase;
    friend class SpawnRegistry;
    enum class CommandRoute { Refused, RunHere, Send };

    std::uint32_t RegisterSyncField(SyncFieldBase& field);
    CommandRoute PrepareCommand(std::uint32_t id) const;
    bool PrepareClientCall(std::uint32_t id) const;
    void BeginCallMessage(NetWriter& writer, MessageType type, std::uint32_t id) const;
    void DeliverCommand(const NetWriter& writer, std::uint32_t id) const;
    void DeliverClientCall(const NetWriter& writer, std::uint32_t id) const;

    std::vector<SyncFieldBase*> syncFields_;
    std::uint32_t dirtyBits_ = 0;
    int netSlot_ = -1;
};

}  // namespace sixdice
