/*
 * Gives tests a WebSocket client with blocking calls and timed reads. Connecting and sending are
 * synchronous, while receiving goes through NextUntil, which keeps at most one asynchronous read
 * open and runs the io_context until a frame, an error or the deadline. A read that outlives its
 * deadline stays pending, and a later call picks up its result through reading_ and arrived_. The
 * other Next methods wrap this, and JoinRelayOverWebSocket uses them to present a token and learn
 * the role.
 */
#include "services/WebSocketTestPeer.h"

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

namespace sixdice::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

WebSocketTestPeer::WebSocketTestPeer() : socket_(context_) {}

bool WebSocketTestPeer::Connect(int port, const std::string& origin) {
    beast::error_code error;
    beast::get_lowest_layer(socket_).socket().connect(
        {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, error);
    if (error) {
        return false;
    }
    // Has to be set before the handshake, which runs it on the upgrade request. The origin is
    // captured by value because the stream keeps the decorator after this call returns.
    socket_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        if (!origin.empty()) {
            request.set(beast::http::field::origin, origin);
        }
    }));
    // 64 MiB. A larger message fails the read, which NextUntil reports as a close with code 0.
    socket_.read_message_max(64 << 20);
    socket_.handshake("127.0.0.1:" + std::to_string(port), "/", error);
    if (error) {
        return false;
    }
    socket_.binary(true);
    return true;
}

void WebSocketTestPeer::Send(std::uint8_t channel, const std::string& data) {
    // Channel 2 with data "ab" travels as the three bytes 02 61 62.
    SendRaw(std::string(1, static_cast<char>(channel)) + data, true);
}

void WebSocketTestPeer::SendRaw(const std::string& bytes, bool binary) {
    beast::error_code ignored;
    socket_.binary(binary);
    socket_.write(asio::buffer(bytes), ignored);
}

std::optional<SocketEvent> WebSocketTestPeer::Next(std::chrono::milliseconds wait) {
    return NextUntil(std::chrono::steady_clock::now() + wait);
}

std::optional<SocketEvent> WebSocketTestPeer::NextUntil(std::chrono::steady_clock::time_point deadline) {
    // A stream allows one read at a time, so a read left over from a timed-out call is continued,
    // not started again.
    if (!reading_ && !arrived_) {
        reading_ = true;
        socket_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
            reading_ = false;
            SocketEvent event;
            if (error) {
                event.closed = true;
                event.closeCode = error == websocket::error::closed ? socket_.reason().code : 0;
            } else {
                const std::string message = beast::buffers_to_string(buffer_.data());
                // async_read appends to the buffer, so without this the next message would begin
                // with the old one.
                buffer_.consume(buffer_.size());
                event.channel = message.empty() ? 0xFF : static_cast<std::uint8_t>(message[0]);
                event.data = message.empty() ? "" : message.substr(1);
            }
            arrived_ = event;
        });
    }
    while (!arrived_ && std::chrono::steady_clock::now() < deadline) {
        // A context that ran out of work stays stopped, and run_one_until would return at once
        // without this. One message may take several handlers, hence the loop.
        context_.restart();
        context_.run_one_until(deadline);
    }
    std::optional<SocketEvent> event = std::move(arrived_);
    // A moved-from optional still holds a value, so without the reset the next call would return a
    // stale event.
    arrived_.reset();
    return event;
}

std::optional<SocketEvent> WebSocketTestPeer::NextOn(std::uint8_t channel, std::chrono::milliseconds wait) {
    // One deadline covers all skipped frames, so steady traffic on other channels cannot extend
    // the wait. Skipped frames are lost to later calls.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        auto event = NextUntil(deadline);
        if (event && (event->closed || event->channel == channel)) {
            return event;
        }
    }
    return std::nullopt;
}

std::optional<SocketEvent> WebSocketTestPeer::NextClose(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        auto event = NextUntil(deadline);
        if (event && event->closed) {
            return event;
        }
    }
    return std::nullopt;
}

void WebSocketTestPeer::Close() {
    beast::error_code ignored;
    socket_.close(websocket::close_code::normal, ignored);
}

JoinedSocket JoinRelayOverWebSocket(int port, const std::string& token) {
    JoinedSocket joined;
    if (!joined.peer->Connect(port)) {
        return joined;
    }
    joined.peer->Send(2, token);
    if (const auto reply = joined.peer->NextOn(2)) {
        // With exceptions off, bad or empty text parses to a discarded value, which is_object
        // rejects. The role then stays empty, as it does when connecting fails or no reply comes.
        const nlohmann::json control = nlohmann::json::parse(reply->data, nullptr, false);
        if (!reply->closed && control.is_object() && control.value("relay", "") == "joined") {
            joined.role = control.value("role", "");
        }
    }
    return joined;
}

}  // namespace sixdice::testing
