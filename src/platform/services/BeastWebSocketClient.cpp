/*
 * A WebSocket client that does its network work without a thread of its own: handlers run when the
 * owner calls Poll, so nothing progresses between calls. Connect starts a chain in which each
 * completed step starts the next: resolve, TCP connect, WebSocket handshake, then a read that
 * keeps renewing itself. Received messages wait in an inbox until fetched, and outgoing ones queue
 * in an outbox that is written one at a time. An error at any step of the chain goes through Fail,
 * which keeps the reason and marks connecting as done.
 */
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>

#include "platform/core/Log.h"
#include "platform/services/Url.h"
#include "platform/services/WebSocketClient.h"

namespace sixdice {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// A message over this is refused: the test server only echoes small JSON texts.
constexpr std::size_t MAX_MESSAGE_BYTES = 64 * 1024;

class BeastWebSocketClient final : public WebSocketClient {
    // Each handler that uses `this` holds its own copy of this pointer, so the flag outlives the
    // client; handlers check it before touching any member.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    // A longer message makes the read fail, which ends the connection through Fail.
    BeastWebSocketClient() : resolver_(io_), socket_(io_) { socket_.read_message_max(MAX_MESSAGE_BYTES); }
    ~BeastWebSocketClient() override {
        *alive_ = false;
        beast::error_code ignored;
        beast::get_lowest_layer(socket_).socket().close(ignored);
        io_.poll();
    }

    // Only starts the work and returns. Connecting() becomes done on success and on failure alike,
    // so IsOpen and Error tell which it was.
    void Connect(const std::string& url) override {
        const std::optional<Url> parsed = Url::Parse(url);
        if (!parsed || parsed->Scheme() != "ws") {
            Fail("\"" + url + "\" is not a ws:// address");
            return;
        }
        host_ = parsed->Host();
        path_ = parsed->Path();
        const std::string port = std::to_string(parsed->EffectivePort());
        resolver_.async_resolve(
            host_, port, [this, alive = alive_](beast::error_code error, tcp::resolver::results_type found) {
                if (!*alive) {
                    return;
                }
                if (error) {
                    Fail("resolve: " + error.message());
                    return;
                }
                OnResolved(found);
            });
    }
    const AsyncOperation& Connecting() const override { return connecting_; }
    bool IsOpen() const override { return open_; }
    void SendText(std::string text) override {
        if (!open_) {
            Log::Error("WebSocket: not open; a message was not sent");
            return;
        }
        outbox_.push_back(std::move(text));
        // A size of 1 means no write is under way, as the message being written stays at the front
        // until it completes. Sending A starts a write; sending B meanwhile makes the size 2, and
        // B goes out from A's handler. Beast allows only one write at a time.
        if (outbox_.size() == 1) {
            WriteNext();
        }
    }
    std::optional<std::string> TryReceive() override {
        if (inbox_.empty()) {
            return std::nullopt;
        }
        std::string message = std::move(inbox_.front());
        inbox_.pop_front();
        return message;
    }
    const std::string& Error() const override { return error_; }
    void Close() override {
        if (!open_) {
            return;
        }
        // Cleared before closing starts, so that the pending read, which ends with an error, is
        // not reported as a failure.
        open_ = false;
        socket_.async_close(beast::websocket::close_code::normal, [](beast::error_code) {});
    }
    void Poll() override {
        // An io_context that ran out of work stays stopped and would ignore anything started
        // since; restart lets poll run it. poll runs only handlers that are ready and does not
        // wait.
        io_.restart();
        io_.poll();
    }

private:
    struct Done final : AsyncOperation {
        bool done = false;
        bool IsDone() const override { return done; }
    };

    void Fail(std::string error) {
        error_ = std::move(error);
        open_ = false;
        // Set here too, or a caller waiting for the connection would wait for ever after a
        // failure.
        connecting_.done = true;
    }

    void OnResolved(const tcp::resolver::results_type& found) {
        // Tries the resolved addresses in turn until one accepts; `endpoint` is the one that did.
        beast::get_lowest_layer(socket_).async_connect(
            found, [this, alive = alive_](beast::error_code error, const tcp::endpoint& endpoint) {
                if (!*alive) {
                    return;
                }
                if (error) {
                    Fail("connect: " + error.message());
                    return;
                }
                // The first argument becomes the Host header, with the port included: host
                // "localhost" and port 8080 give "localhost:8080".
                socket_.async_handshake(host_ + ":" + std::to_string(endpoint.port()), path_,
                                        [this, alive = alive_](beast::error_code handshakeError) {
                                            if (!*alive) {
                                                return;
                                            }
                                            if (handshakeError) {
                                                Fail("handshake: " + handshakeError.message());
                                                return;
                                            }
                                            open_ = true;
                                            connecting_.done = true;
                                            ReadNext();
                                        });
            });
    }

    void ReadNext() {
        // Completes once per whole message, however many frames it came in.
        socket_.async_read(readBuffer_, [this, alive = alive_](beast::error_code error, std::size_t) {
            if (!*alive) {
                return;
            }
            if (error) {
                // With open_ already false, the error is just the end of a connection closed on
                // purpose. Either way no new read is started.
                if (open_) {
                    Fail("read: " + error.message());
                }
                return;
            }
            inbox_.push_back(beast::buffers_to_string(readBuffer_.data()));
            // Without this the next message would be appended to the old one and delivered
            // together with it.
            readBuffer_.consume(readBuffer_.size());
            ReadNext();
        });
    }

    void WriteNext() {
        socket_.text(true);
        // The buffer only refers to the string, which must stay alive and in place until the
        // handler runs; push_back on a deque does not move existing elements.
        socket_.async_write(asio::buffer(outbox_.front()),
                            [this, alive = alive_](beast::error_code error, std::size_t) {
                                if (!*alive) {
                                    return;
                                }
                                if (error) {
                                    Fail("write: " + error.message());
                                    // The rest can no longer be sent over this connection, so it
                                    // is dropped.
                                    outbox_.clear();
                                    return;
                                }
                                outbox_.pop_front();
                                if (!outbox_.empty()) {
                                    WriteNext();
                                }
                            });
    }

    // Must be declared before the resolver and the socket: they are constructed from it and have
    // to be destroyed before it.
    asio::io_context io_;
    tcp::resolver resolver_;
    beast::websocket::stream<beast::tcp_stream> socket_;
    Done connecting_;
    bool open_ = false;
    std::string host_;
    std::string path_;
    std::string error_;
    beast::flat_buffer readBuffer_;
    std::deque<std::string> inbox_;
    std::deque<std::string> outbox_;
};

}  // namespace

std::unique_ptr<WebSocketClient> CreateBeastWebSocketClient() {
    return std::make_unique<BeastWebSocketClient>();
}

std::unique_ptr<WebSocketClient> CreateNetworkWebSocketClient() {
    return CreateBeastWebSocketClient();
}

}  // namespace sixdice
