#pragma once

#include "ops/EventLog.h"
#include "relay/Switchboard.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace sixdice::services {

struct EnetRelayOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port
    std::size_t maxPeers = 4000;
    // Larger packets are refused by ENet before they are put together.
    std::size_t maxMessageBytes = 1 << 20;
    // A connect whose handshake has not finished this long after it began gives its slot back.
    std::int64_t handshakeTimeoutMs = 2000;
    // Slots beyond maxPeers, so that handshakes under way never keep a real peer out.
    std::size_t spareHandshakeSlots = 16;
};

// The relay's ENet way in, served on the relay's io_context: ENet's socket wakes it, and a short timer
// keeps ENet's resends and time-outs going.
class EnetRelay {
public:
    // Throws std::runtime_error when the endpoint cannot be bound.
    EnetRelay(boost::asio::io_context& context, Switchboard& board, EnetRelayOptions options);
    ~EnetRelay();
    EnetRelay(const EnetRelay&) = delete;
    EnetRelay& operator=(const EnetRelay&) = delete;

    std::uint16_t Port() const;
    // ENet sends what was queued on the next turn of the loop, in one go.
    void ScheduleFlush();
    // Once the relay's loop has stopped: tells every peer the relay is going (data 3) and waits up to
    // `wait` for their acknowledgements; the number of peers told.
    std::size_t DisconnectAll(std::chrono::milliseconds wait);

private:
    class Side;

    void WaitForDatagrams();
    void Tick();
    void Service();
    void OnConnect(_ENetPeer* peer, std::int64_t nowMs);
    void OnReceive(const _ENetEvent& event, std::int64_t nowMs);
    void OnDisconnect(_ENetPeer* peer, std::int64_t nowMs);
    void DropHalfOpenPeers(std::int64_t nowMs);
    // Sees each datagram before ENet does: an unseated peer's large ones (a "token" in fragments) never
    // cost the memory of being put together.
    static int Intercept(_ENetHost* host, _ENetEvent* event);

    boost::asio::io_context& context_;
    Switchboard& board_;
    const EnetRelayOptions options_;
    _ENetHost* host_ = nullptr;
    boost::asio::posix::stream_descriptor socket_;
    boost::asio::steady_timer timer_;
    std::int64_t lastHousekeepingMs_ = 0;
    bool flushScheduled_ = false;
    std::size_t connected_ = 0;
    struct Handshake {
        std::uint32_t connectId = 0;
        std::int64_t sinceMs = 0;
    };
    std::map<const _ENetPeer*, Handshake> handshakes_;
    // Slots of unseated peers that sent more than a token may be, to be refused after the service.
    std::vector<_ENetPeer*> oversized_;
    LogThrottle serviceFailures_;
    LogThrottle halfOpen_{std::chrono::seconds(10)};
    std::uint64_t halfOpenDropped_ = 0;
};

}  // namespace sixdice::services
