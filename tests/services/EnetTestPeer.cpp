/*
 * Drives one ENet host with a single peer slot and three channels on loopback. ENet runs no thread
 * of its own, so handshakes, acknowledgements and incoming data move only while Next services the
 * host, and Flush merely pushes out what is queued. A host has to be made by connecting or
 * listening before anything is sent or awaited, and a listening peer can send only after Next has
 * delivered the connect event.
 */
#include "services/EnetTestPeer.h"

#include <mutex>

namespace sixdice::testing {

EnetTestPeer::EnetTestPeer() {
    static std::once_flag initialized;
    // ENet's setup is global to the process, so it runs once however many peers the tests make.
    std::call_once(initialized, [] { enet_initialize(); });
}

EnetTestPeer::~EnetTestPeer() {
    // The host stays null if the peer never connected or listened. Destroying it also frees its
    // peers, so `peer_` needs no release of its own.
    if (host_ != nullptr) {
        enet_host_destroy(host_);
    }
}

void EnetTestPeer::BeginConnect(int port) {
    host_ = enet_host_create(nullptr, 1, 3, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    // This only queues the request; the handshake goes forward when the host is serviced.
    peer_ = enet_host_connect(host_, &address, 3, 0);
}

bool EnetTestPeer::Connect(int port) {
    BeginConnect(port);
    // Takes the first event whatever it is, so a disconnect or a timeout makes Connect return
    // false.
    const auto event = Next(std::chrono::seconds(10));
    // The handshake's last acknowledgement goes out now, not whenever this peer is serviced next.
    enet_host_flush(host_);
    return event && event->type == ENET_EVENT_TYPE_CONNECT;
}

int EnetTestPeer::Listen() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system choose a free one, which is then read back from the host.
    address.port = 0;
    host_ = enet_host_create(&address, 1, 3, 0, 0);
    return host_ == nullptr ? 0 : host_->address.port;
}

void EnetTestPeer::Send(std::uint8_t channel, const std::string& data, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // Once queued, the packet belongs to ENet. When queuing fails it still belongs to the caller
    // and must be destroyed here.
    if (enet_peer_send(peer_, channel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void EnetTestPeer::Flush() {
    enet_host_flush(host_);
}

std::optional<PeerEvent> EnetTestPeer::Next(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The body runs before the deadline is checked, so a wait of zero still polls once. Otherwise
    // each call blocks for at most 1 ms, which keeps the loop close to its deadline.
    do {
        ENetEvent event;
        if (enet_host_service(host_, &event, wait.count() == 0 ? 0 : 1) > 0) {
            PeerEvent out;
            out.type = event.type;
            out.channel = event.channelID;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // The bytes are copied out first, because destroying the packet frees them.
                out.data.assign(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
                out.reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
                enet_packet_destroy(event.packet);
            }
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                peer_ = event.peer;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                out.disconnectData = event.data;
            }
            return out;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<PeerEvent> EnetTestPeer::NextOf(ENetEventType type, int channel,
                                              std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        auto event = Next(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        // Events that don't match are dropped for good, received data included. A negative channel
        // matches any.
        if (event && event->type == type && (channel < 0 || event->channel == channel)) {
            return event;
        }
    }
    return std::nullopt;
}

void EnetTestPeer::Disconnect() {
    enet_peer_disconnect(peer_, 0);
    // Servicing the host here lets the goodbye go out and be acknowledged, for up to three
    // seconds.
    NextOf(ENET_EVENT_TYPE_DISCONNECT, -1, std::chrono::seconds(3));
}

}  // namespace sixdice::testing
