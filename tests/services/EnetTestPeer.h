#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sixdice::testing {

struct PeerEvent {
    ENetEventType type = ENET_EVENT_TYPE_NONE;
    std::uint8_t channel = 0;
    std::string data;
    bool reliable = false;
    std::uint32_t disconnectData = 0;
};

// One ENet client of its own host, as a device of the game would be: three channels.
class EnetTestPeer {
public:
    EnetTestPeer();
    ~EnetTestPeer();
    EnetTestPeer(const EnetTestPeer&) = delete;
    EnetTestPeer& operator=(const EnetTestPeer&) = delete;

    // Connects to 127.0.0.1:port and waits for the connection.
    bool Connect(int port);
    // Starts connecting; the connect event comes with a later Next.
    void BeginConnect(int port);
    // Listens on a free loopback port for a direct link (the benchmark's baseline); returns the port. The
    // peer that connects becomes this one's other side.
    int Listen();
    void Send(std::uint8_t channel, const std::string& data, bool reliable);
    void Flush();
    // The next event other than none within `wait`.
    std::optional<PeerEvent> Next(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Skips events until one of this type (and, for receives, on this channel) arrives.
    std::optional<PeerEvent> NextOf(ENetEventType type, int channel = -1,
                                    std::chrono::milliseconds wait = std::chrono::seconds(10));
    void Disconnect();

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

}  // namespace sixdice::testing
