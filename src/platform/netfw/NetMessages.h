#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/netfw/Serialize.h"

namespace sixdice {

// First field of every message, packed. Client to host: Ready, AddPlayer, Command.
// Host to client: Spawn, Destroy, Update, ClientCall, TransformSnapshot.
enum class MessageType : std::uint32_t {
    Ready = 1,
    AddPlayer = 2,
    Spawn = 3,
    Destroy = 4,
    Update = 5,
    Command = 6,
    ClientCall = 7,
    TransformDelta = 8,  // host to client: a TransformDelta
    TransformAck = 9,    // client to host: a TransformAck
};

template <Stream S>
void Serialize(S& s, MessageType& type) {
    auto number = static_cast<std::uint32_t>(type);
    s.Packed(number);
    type = static_cast<MessageType>(number);
}

// Followed by a packed component count and each component's initial state.
struct SpawnHeader {
    std::uint32_t netId = 0;
    std::string templateId;
    bool isLocalPlayer = false;  // for the receiving client
    int playerControllerId = -1;
    Vec3 position{0.0f};
    Quat rotation = IdentityQuat();
};

template <Stream S>
void Serialize(S& s, SpawnHeader& header) {
    Serialize(s, header.netId);
    Serialize(s, header.templateId);
    Serialize(s, header.isLocalPlayer);
    Serialize(s, header.playerControllerId);
    Serialize(s, header.position);
    Serialize(s, header.rotation);
}

// Command and client call: then the arguments in wire order.
struct CallHeader {
    std::uint32_t netId = 0;
    std::uint32_t callId = 0;
};

template <Stream S>
void Serialize(S& s, CallHeader& header) {
    Serialize(s, header.netId);
    Serialize(s, header.callId);
}

// Field update: then, for each component whose bit is set, its update state.
struct UpdateHeader {
    std::uint32_t netId = 0;
    std::uint32_t componentMask = 0;
};

template <Stream S>
void Serialize(S& s, UpdateHeader& header) {
    Serialize(s, header.netId);
    Serialize(s, header.componentMask);
}

}  // namespace sixdice
