#pragma once

#include "relay/Switchboard.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace sixdice::services {

struct WebSocketRelayOptions {
    boost::asio::ip::tcp::endpoint endpoint;
    std::size_t maxPeers = 4000;
    std::size_t maxMessageBytes = 1 << 20;
    // The upgrade request must arrive whole within this time.
    std::chrono::milliseconds handshakeTimeout{5000};
    // A socket that hears nothing this long (pings go out at half of it) is closed.
    std::chrono::milliseconds idleTimeout{10000};
    // Reliable bytes waiting for a slow socket beyond which its peer is cut off: it cannot keep up.
    std::size_t maxQueuedBytes = 4 << 20;
    // Unreliable messages are dropped while this much already waits.
    std::size_t unreliableQueueBytes = 64 << 10;
    // Browser pages that may connect (their Origin header); a connection without one is no browser's.
    std::vector<std::string> allowedOrigins;
};

// The relay's WebSocket way in, for browsers and networks that pass no UDP: the same matches and the same
// conversation as on ENet, each message one frame (see RelayFrame.h). Served on the relay's io_context.
class WebSocketRelay {
public:
    // Binds at once; throws boost::system::system_error when the address cannot be had.
    WebSocketRelay(boost::asio::io_context& context, Switchboard& board, WebSocketRelayOptions options);

    boost::asio::ip::tcp::endpoint LocalEndpoint() const;

private:
    class Side;

    void Accept();

    boost::asio::io_context& context_;
    Switchboard& board_;
    const WebSocketRelayOptions options_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::size_t open_ = 0;
};

}  // namespace sixdice::services
