#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/netfw/Transport.h"

namespace sixdice {

class Entity;

// One end of a session link as the framework sees it: an id (0 is the host's own local client), a
// ready flag, the player entities it owns, and batched sending. Messages queue until Flush, which
// sends one packet per channel: each message framed by its packed length.
class NetworkConnection {
public:
    struct PlayerController {
        int playerControllerId = 0;
        Entity* entity = nullptr;
    };

    NetworkConnection(const NetworkConnection&) = delete;
    NetworkConnection& operator=(const NetworkConnection&) = delete;
    virtual ~NetworkConnection() = default;

    int ConnectionId() const { return connectionId_; }
    const std::string& Address() const { return address_; }
    // Ready connections receive spawns, field updates and client calls.
    bool IsReady() const { return isReady_; }
    const std::vector<PlayerController>& PlayerControllers() const { return playerControllers_; }
    Entity* PlayerFor(int playerControllerId) const;

    void Send(std::span<const std::uint8_t> message, Channel channel = Channel::Reliable);
    void Flush();
    // Everything handed to the link so far, framing included.
    std::uint64_t BytesSent() const { return bytesSent_; }
    virtual void Disconnect() = 0;

    // Calls `message` for every message of a packet, in order. A length running past the end of the
    // packet drops the rest of it and returns false.
    static bool SplitPacket(std::span<const std::uint8_t> packet,
                            const std::function<void(std::span<const std::uint8_t>)>& message);

protected:
    NetworkConnection(int connectionId, std::string address)
        : connectionId_(connectionId), address_(std::move(address)) {}
    virtual void SendPacket(std::span<const std::uint8_t> packet, Channel channel) = 0;

private:
    friend class NetworkServer;
    friend class NetworkClient;

    int connectionId_;
    std::string address_;
    bool isReady_ = false;
    std::vector<PlayerController> playerControllers_;
    std::vector<std::uint8_t> pending_[2];
    std::uint64_t bytesSent_ = 0;
};

}  // namespace sixdice
