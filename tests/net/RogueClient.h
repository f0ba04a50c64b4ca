#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/WireTypes.h"
#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkConnection.h"
#include "platform/netfw/Serialize.h"

namespace sixdice::test {

using Bytes = std::vector<std::uint8_t>;

// Single client messages in the session's wire format, built with the framework's own encoders, so
// what the host refuses is the content and never a slip of this helper. Unframed.
namespace wire {

inline Bytes Bare(MessageType type) {
    NetWriter writer;
    Write(writer, type);
    return writer.Bytes();
}

// Any type number (the host's own or one nobody knows) followed by raw bytes.
inline Bytes OfType(std::uint32_t type, std::span<const std::uint8_t> body = {}) {
    NetWriter writer;
    writer.WritePacked(type);
    writer.WriteBytes(body);
    return writer.Bytes();
}

inline Bytes Ready() {
    return Bare(MessageType::Ready);
}

inline Bytes AddPlayer(int playerControllerId) {
    NetWriter writer;
    Write(writer, MessageType::AddPlayer);
    Write(writer, playerControllerId);
    return writer.Bytes();
}

// Arguments in wire order with their C++ types' encodings; an entity reference is its net id, packed.
template <class... Args>
Bytes Call(MessageType type, std::uint32_t netId, std::uint32_t callId, const Args&... args) {
    NetWriter writer;
    Write(writer, type);
    Write(writer, CallHeader{netId, callId});
    (Write(writer, args), ...);
    return writer.Bytes();
}

template <class... Args>
Bytes Command(std::uint32_t netId, std::uint32_t callId, const Args&... args) {
    return Call(MessageType::Command, netId, callId, args...);
}

template <class... Args>
Bytes ClientCall(std::uint32_t netId, std::uint32_t callId, const Args&... args) {
    return Call(MessageType::ClientCall, netId, callId, args...);
}

inline Bytes Append(Bytes message, std::span<const std::uint8_t> tail) {
    message.insert(message.end(), tail.begin(), tail.end());
    return message;
}

inline Bytes Truncated(Bytes message, std::size_t dropped) {
    message.resize(message.size() > dropped ? message.size() - dropped : 0);
    return message;
}

// Messages packed into one packet, each framed by its packed length, as a connection's Flush does.
inline Bytes Packet(std::initializer_list<Bytes> messages) {
    NetWriter writer;
    for (const Bytes& message : messages) {
        writer.WritePacked(static_cast<std::uint32_t>(message.size()));
        writer.WriteBytes(message);
    }
    return writer.Bytes();
}

}  // namespace wire

// A hostile joiner: a bare ENet peer that speaks the wire format by hand and runs no game logic, so
// it can send what no honest client would. It notes what the host tells it and nothing more.
class RogueClient {
public:
    struct Spawned {
        std::string templateId;
        bool isLocalPlayer = false;
        int playerControllerId = -1;
        int spawnMessages = 0;
    };

    bool Connect(std::uint16_t port, EnetSettings settings) {
        transport_ = std::make_unique<EnetTransport>(std::move(settings));
        peer_ = transport_->Connect("127.0.0.1", port);
        return peer_.has_value();
    }

    // Reads everything that has arrived; also keeps ENet's acknowledgements and pings going.
    void Poll() {
        TransportEvent event;
        while (transport_ != nullptr && transport_->Poll(event)) {
            switch (event.kind) {
                case TransportEvent::Kind::Connected:
                    connected_ = true;
                    break;
                case TransportEvent::Kind::Disconnected:
                    connected_ = false;
                    disconnected_ = true;
                    break;
                case TransportEvent::Kind::Data:
                    NetworkConnection::SplitPacket(
                        event.bytes, [this](std::span<const std::uint8_t> message) { Note(message); });
                    break;
            }
        }
    }

    // One packet exactly as given, sent at once.
    void SendPacket(const Bytes& packet, Channel channel = Channel::Reliable) {
        if (peer_) {
            transport_->Send(*peer_, packet, channel);
            transport_->Flush();
        }
    }
    void Send(std::initializer_list<Bytes> messages) { SendPacket(wire::Packet(messages)); }

    bool IsConnected() const { return connected_; }
    bool WasDisconnected() const { return disconnected_; }
    std::optional<std::uint32_t> LocalPlayerNetId() const {
        for (const auto& [netId, spawned] : objects_) {
            if (spawned.isLocalPlayer) {
                return netId;
            }
        }
        return std::nullopt;
    }
    const std::map<std::uint32_t, Spawned>& Objects() const { return objects_; }
    int ClientCallsReceived(std::uint32_t callId) const {
        const auto it = clientCalls_.find(callId);
        return it != clientCalls_.end() ? it->second : 0;
    }
    int MessagesReceived() const { return messages_; }

private:
    void Note(std::span<const std::uint8_t> message) {
        ++messages_;
        NetReader reader(message);
        switch (Read<MessageType>(reader)) {
            case MessageType::Spawn: {
                const auto header = Read<SpawnHeader>(reader);
                Spawned& spawned = objects_[header.netId];
                spawned.templateId = header.templateId;
                spawned.isLocalPlayer = header.isLocalPlayer;
                spawned.playerControllerId = header.playerControllerId;
                ++spawned.spawnMessages;
                break;
            }
            case MessageType::Destroy:
                objects_.erase(Read<std::uint32_t>(reader));
                break;
            case MessageType::ClientCall:
                ++clientCalls_[Read<CallHeader>(reader).callId];
                break;
            default:
                break;
        }
    }

    std::unique_ptr<EnetTransport> transport_;
    std::optional<PeerId> peer_;
    bool connected_ = false;
    bool disconnected_ = false;
    std::map<std::uint32_t, Spawned> objects_;
    std::map<std::uint32_t, int> clientCalls_;
    int messages_ = 0;
};

}  // namespace sixdice::test
