#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sixdice::testing {

struct SocketEvent {
    bool closed = false;
    int closeCode = 0;  // for a close: the relay's code, 0 when the connection just ended
    std::uint8_t channel = 0;
    std::string data;
};

// A WebSocket client of the relay as the game's is: each message one frame, its first byte the channel.
class WebSocketTestPeer {
public:
    WebSocketTestPeer();

    // Upgrades ws://127.0.0.1:port/, with an Origin header when one is given; false when refused.
    bool Connect(int port, const std::string& origin = "");
    void Send(std::uint8_t channel, const std::string& data);
    // A message as it is, framed or not.
    void SendRaw(const std::string& bytes, bool binary);
    // The next frame, or the socket's end, within `wait`.
    std::optional<SocketEvent> Next(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Skips frames until one on this channel arrives (or the socket ends).
    std::optional<SocketEvent> NextOn(std::uint8_t channel,
                                      std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Skips frames until the socket ends.
    std::optional<SocketEvent> NextClose(std::chrono::milliseconds wait = std::chrono::seconds(10));
    void Close();

private:
    std::optional<SocketEvent> NextUntil(std::chrono::steady_clock::time_point deadline);

    boost::asio::io_context context_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
    boost::beast::flat_buffer buffer_;
    bool reading_ = false;
    std::optional<SocketEvent> arrived_;
};

// A joined WebSocket peer: connected, token presented, its role told.
struct JoinedSocket {
    std::unique_ptr<WebSocketTestPeer> peer = std::make_unique<WebSocketTestPeer>();
    std::string role;
};
JoinedSocket JoinRelayOverWebSocket(int port, const std::string& token);

}  // namespace sixdice::testing
