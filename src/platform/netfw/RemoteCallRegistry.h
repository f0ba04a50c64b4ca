#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/netfw/NetReader.h"
#include "platform/netfw/Serialize.h"

namespace sixdice {

class NetComponent;

enum class RemoteCallKind { Command, ClientCall };

// One command or client call: its fixed identifier, its name for the log and how to run it on a
// component of its class from the argument bytes.
struct RemoteCallInfo {
    std::uint32_t id = 0;
    RemoteCallKind kind = RemoteCallKind::Command;
    std::string name;
    std::string className;
    std::function<bool(const NetComponent&)> isTarget;
    // Reads every argument first and runs the body only when all of them arrived intact.
    std::function<bool(NetComponent&, NetReader&)> invoke;
};

// Commands and client calls of every NetComponent class, by identifier; filled as each class is first
// used. Identifiers are part of the protocol, so the table is global, not per session.
class RemoteCallRegistry {
public:
    static RemoteCallRegistry& Instance();

    // False, with a logged error, when the identifier is taken.
    bool Register(RemoteCallInfo info);
    const RemoteCallInfo* Find(std::uint32_t id) const;
    // Name for the log, also for an identifier nobody registered.
    std::string NameOf(std::uint32_t id) const;

    // The script-consistency table: which channel each class's calls go on.
    void RegisterClassChannel(std::string className, int channel);
    std::optional<int> ClassChannel(std::string_view className) const;

    // Runs a received call on `target` after the receiving guard of its kind. Logs and returns false
    // when the guard refuses it or its arguments are malformed.
    bool Receive(const RemoteCallInfo& call, NetComponent& target, NetReader& arguments) const;

private:
    std::map<std::uint32_t, RemoteCallInfo> calls_;
    std::map<std::string, int, std::less<>> classChannels_;
};

// Handed to a class's registration function: binds each identifier to a member function whose
// parameters are decoded from the wire with their Serialize, in order.
template <class T>
class RemoteCallTable {
public:
    explicit RemoteCallTable(std::string className) : className_(std::move(className)) {}

    template <class... Params>
    void Command(std::uint32_t id, std::string name, void (T::*body)(Params...)) {
        Add(RemoteCallKind::Command, id, std::move(name), body);
    }

    template <class... Params>
    void ClientCall(std::uint32_t id, std::string name, void (T::*body)(Params...)) {
        Add(RemoteCallKind::ClientCall, id, std::move(name), body);
    }

    const std::string& ClassName() const { return className_; }

private:
    template <class... Params>
    void Add(RemoteCallKind kind, std::uint32_t id, std::string name, void (T::*body)(Params...)) {
        RemoteCallInfo info;
        info.id = id;
        info.kind = kind;
        info.name = std::move(name);
        info.className = className_;
        info.isTarget = [](const NetComponent& component) {
            return dynamic_cast<const T*>(&component) != nullptr;
        };
        info.invoke = [body](NetComponent& component, NetReader& reader) {
            std::tuple<std::decay_t<Params>...> arguments;
            std::apply([&reader](auto&... argument) { (Serialize(reader, argument), ...); }, arguments);
            if (!reader.Ok() || !reader.AtEnd()) {
                return false;
            }
            T& self = dynamic_cast<T&>(component);
            std::apply([&self, body](auto&... argument) { (self.*body)(argument...); }, arguments);
            return true;
        };
        RemoteCallRegistry::Instance().Register(std::move(info));
    }

    std::string className_;
};

// Registers a class's calls the first time it is used (call it from the constructor), then its
// class name with channel 0, on which every call travels.
template <class T, class Registration>
void RegisterRemoteCallsOnce(std::string_view className, Registration&& registration) {
    static const bool registered = [&] {
        RemoteCallTable<T> table{std::string(className)};
        registration(table);
        RemoteCallRegistry::Instance().RegisterClassChannel(std::string(className), 0);
        return true;
    }();
    (void)registered;
}

}  // namespace sixdice
