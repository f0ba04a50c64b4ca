/*
 * Keeps the process-wide table of remote calls by id, along with a channel number per class name.
 * Calls are added through Register and looked up with Find; Receive then checks that the target is
 * on the right side before running the call's invoke function on the argument bytes.
 */
#include "platform/netfw/RemoteCallRegistry.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/netfw/NetComponent.h"

namespace sixdice {

RemoteCallRegistry& RemoteCallRegistry::Instance() {
    // Built on first use, so code that registers during static initialisation finds it ready.
    static RemoteCallRegistry registry;
    return registry;
}

bool RemoteCallRegistry::Register(RemoteCallInfo info) {
    // try_emplace leaves an existing entry untouched, so the first registration of an id wins.
    const auto [it, added] = calls_.try_emplace(info.id, std::move(info));
    if (!added) {
        Log::Error("Remote call identifier " + NameOf(it->first) + " is already registered as " +
                   it->second.name);
    }
    return added;
}

const RemoteCallInfo* RemoteCallRegistry::Find(std::uint32_t id) const {
    const auto it = calls_.find(id);
    return it != calls_.end() ? &it->second : nullptr;
}

std::string RemoteCallRegistry::NameOf(std::uint32_t id) const {
    if (const RemoteCallInfo* call = Find(id)) {
        return call->name;
    }
    char hex[16];
    // Zero-padded to eight digits: 255 becomes 0x000000FF.
    std::snprintf(hex, sizeof hex, "0x%08X", id);
    return hex;
}

void RemoteCallRegistry::RegisterClassChannel(std::string className, int channel) {
    // Unlike Register, a repeated name replaces the earlier channel.
    classChannels_[std::move(className)] = channel;
}

std::optional<int> RemoteCallRegistry::ClassChannel(std::string_view className) const {
    const auto it = classChannels_.find(className);
    if (it == classChannels_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool RemoteCallRegistry::Receive(const RemoteCallInfo& call, NetComponent& target,
                                 NetReader& arguments) const {
    if (call.kind == RemoteCallKind::Command && !target.IsServer()) {
        Log::Error("Command " + call.name + " called on client.");
        return false;
    }
    if (call.kind == RemoteCallKind::ClientCall && !target.IsClient()) {
        Log::Error("RPC " + call.name + " called on server.");
        return false;
    }
    // The reader's state picks the logged reason: its own error if reading failed, otherwise
    // leftover bytes.
    if (!call.invoke(target, arguments)) {
        Log::Error(
            "Dropped " + call.name + " for net id " + std::to_string(target.NetId()) + ": " +
            (arguments.Ok() ? std::string("unexpected bytes after its arguments") : arguments.Error()));
        return false;
    }
    return true;
}

}  // namespace sixdice
