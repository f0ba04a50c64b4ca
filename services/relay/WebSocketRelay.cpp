/*
 * Accepts TCP connections on the relay's io_context and gives each one to a Side, which reads the
 * HTTP upgrade request, checks it and completes the WebSocket handshake. From then on a read loop
 * passes incoming messages to the Switchboard through DeliverRelayMessage. Outgoing messages enter
 * through the RelayPeer overrides and share one outbox with a single write under way. The handlers
 * of a Side hold a shared_ptr to it, so it lives as long as one is pending. Nothing here locks, so
 * the handlers and the calls into a Side must not run on two threads at once.
 */
#include "relay/WebSocketRelay.h"

#include "http/WallClock.h"
#include "relay/RelayFrame.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>

namespace sixdice::services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kUpgradeHeaderLimit = 8192;

// There is no default case, so a compiler with switch warnings on points out a new DropReason that
// has no line here; a value outside the enum gets the plain normal code. The texts must fit a
// close frame, which has room for 123 bytes of reason.
websocket::close_reason CloseReasonFor(DropReason reason) {
    switch (reason) {
        case DropReason::Closed:
            return {websocket::close_code::normal, "match over"};
        case DropReason::Refused:
            return {websocket::close_code::policy_error, "refused"};
        case DropReason::OverBudget:
            return {websocket::close_code::policy_error, "over the byte budget"};
        case DropReason::Full:
            return {websocket::close_code::try_again_later, "the relay is full"};
        case DropReason::Stopping:
            return {websocket::close_code::going_away, "the relay is stopping"};
    }
    return {websocket::close_code::normal};
}

}  // namespace

// One WebSocket peer: its upgrade, its frames in, and what waits to go out to it.
class WebSocketRelay::Side final : public RelayPeer, public std::enable_shared_from_this<Side> {
public:
    Side(WebSocketRelay& relay, tcp::socket socket) : relay_(relay), ws_(std::move(socket)) {
        beast::error_code ignored;
        const tcp::endpoint remote = ws_.next_layer().socket().remote_endpoint(ignored);
        address_ = remote.address().to_string() + ':' + std::to_string(remote.port());
    }

    // Separate from the constructor because shared_from_this needs a shared_ptr that already owns
    // the object. The deadline covers the whole request; when it passes, the read completes with
    // an error and OnUpgradeRequest ends the side.
    void Start() {
        upgrade_.emplace();
        upgrade_->header_limit(kUpgradeHeaderLimit);
        upgrade_->body_limit(0);
        ws_.next_layer().expires_after(relay_.options_.handshakeTimeout);
        http::async_read(ws_.next_layer(), buffer_, *upgrade_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->OnUpgradeRequest(error);
                         });
    }

    void SendGame(RelayChannel channel, std::span<const std::uint8_t> bytes) override {
        // Looks at what waits before this message is added: with the default of 65536, a pose
        // still goes in at 65535 bytes waiting, whatever its size, and is dropped at 65536.
        // Reliable messages skip this test and meet only the limit in Queue.
        if (channel == RelayChannel::Unreliable && queuedBytes_ >= relay_.options_.unreliableQueueBytes) {
            return;  // a newer pose follows; a backed-up socket must not hold stale ones
        }
        Queue(WriteRelayFrame(channel, bytes));
    }
    void SendControl(std::string_view json) override {
        Queue(WriteRelayFrame(RelayChannel::Control,
                              {reinterpret_cast<const std::uint8_t*>(json.data()), json.size()}));
    }
    void Drop(DropReason reason) override {
        if (closing_) {
            return;
        }
        closing_ = true;
        // The front message stays while it is being written, because the pending write reads from
        // its memory. OnWritten then starts the close; with no write under way it starts here.
        outbox_.erase(outbox_.begin() + (writing_ ? 1 : 0), outbox_.end());
        closeReason_ = CloseReasonFor(reason);
        if (!writing_) {
            Close();
        }
    }
    std::string Address() const override { return address_; }

private:
    void OnUpgradeRequest(beast::error_code error) {
        if (error) {
            Finish();
            return;
        }
        const auto& request = upgrade_->get();
        if (!websocket::is_upgrade(request)) {
            Refuse(http::status::upgrade_required, "this is the relay's WebSocket way in");
            return;
        }
        // The match is on the exact text, scheme and port included. An empty list turns away every
        // request that carries an Origin.
        const auto origin = request.find(http::field::origin);
        const auto& allowed = relay_.options_.allowedOrigins;
        if (origin != request.end() &&
            std::find(allowed.begin(), allowed.end(), origin->value()) == allowed.end()) {
            Refuse(http::status::forbidden, "pages of this origin may not connect");
            return;
        }
        if (relay_.open_ >= relay_.options_.maxPeers) {
            Refuse(http::status::service_unavailable, "the relay is full");
            return;
        }
        // The WebSocket stream brings its own timeouts, and Beast wants the TCP stream's timer off
        // before they take over. With pings on, a quiet but living peer answers and stays, while a
        // dead connection ends in a read error.
        ws_.next_layer().expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = relay_.options_.handshakeTimeout;
        timeout.idle_timeout = relay_.options_.idleTimeout;
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::server, "sixdice-relay"); }));
        // Until the token is in, a message longer than a token is refused before it is read.
        ws_.read_message_max(Switchboard::MAX_TOKEN_BYTES + 1);
        // Frames hold raw bytes; sent as text they would have to be valid UTF-8.
        ws_.binary(true);
        ws_.async_accept(
            request, [self = shared_from_this()](beast::error_code accepted) { self->OnAccepted(accepted); });
    }

    // Runs before the request deadline is lifted, so a client that does not read the answer cannot
    // hold the socket for long. The handler captures the response because async_write only refers
    // to it. Finish then has nothing to undo, as the side was neither connected nor counted.
    void Refuse(http::status status, const char* why) {
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::server, "sixdice-relay");
        response->set(http::field::content_type, "text/plain");
        response->body() = std::string(why) + '\n';
        response->keep_alive(false);
        response->prepare_payload();
        http::async_write(ws_.next_layer(), *response,
                          [self = shared_from_this(), response](beast::error_code, std::size_t) {
                              beast::error_code ignored;
                              self->ws_.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
                              self->Finish();
                          });
    }

    void OnAccepted(beast::error_code error) {
        if (error) {
            Finish();
            return;
        }
        upgrade_.reset();
        ++relay_.open_;
        counted_ = true;
        // Set before Connected, since Queue discards everything while it is false, and a message
        // sent from within that call would be lost. Reading starts afterwards, so the switchboard
        // knows the peer before its first message.
        connected_ = true;
        relay_.board_.Connected(*this, WallClockMs());
        Read();
    }

    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->OnRead(error);
        });
    }

    void OnRead(beast::error_code error) {
        if (error) {
            Finish();
            return;
        }
        const auto data = buffer_.cdata();
        const std::span<const std::uint8_t> message(static_cast<const std::uint8_t*>(data.data()),
                                                    data.size());
        // The message is a view into buffer_, so it has to be dealt with before the consume below.
        // The larger limit is set before the next Read and so already holds for the next message.
        if (DeliverRelayMessage(relay_.board_, *this, ws_.got_binary(), message, WallClockMs())) {
            ws_.read_message_max(relay_.options_.maxMessageBytes + 1);
        }
        buffer_.consume(buffer_.size());
        if (!closing_) {
            Read();
        }
    }

    void Queue(std::vector<std::uint8_t> message) {
        if (closing_ || !connected_) {
            return;
        }
        // The message being written counts as well. With the default of 4194304 and 4194000 bytes
        // waiting, a message of 304 bytes still fits and one of 305 gets the peer refused, without
        // being queued itself.
        if (queuedBytes_ + message.size() > relay_.options_.maxQueuedBytes) {
            relay_.board_.Refuse(*this, PeerRefusal::SlowSocket, WallClockMs(), DropReason::Closed);
            return;
        }
        queuedBytes_ += message.size();
        outbox_.push_back(std::move(message));
        if (!writing_) {
            WriteNext();
        }
    }

    // Beast allows one write at a time, so this is called only when none is under way. The buffer
    // points into the front element, which stays in place until OnWritten; push_back on a deque
    // does not move the elements already there.
    void WriteNext() {
        writing_ = true;
        ws_.async_write(
            asio::buffer(outbox_.front()),
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnWritten(error); });
    }

    void OnWritten(beast::error_code error) {
        writing_ = false;
        // Subtracted before the pop, while the size can still be read.
        queuedBytes_ -= outbox_.front().size();
        outbox_.pop_front();
        if (error) {
            outbox_.clear();
            queuedBytes_ = 0;
            return;  // the read fails too and ends the side
        }
        if (closing_) {
            Close();
            return;
        }
        if (!outbox_.empty()) {
            WriteNext();
        }
    }

    // Called only with no write under way. The TCP socket is closed whether or not the closing
    // handshake succeeded.
    void Close() {
        ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {
            beast::error_code ignored;
            self->ws_.next_layer().socket().close(ignored);
        });
    }

    // The side is gone: the switchboard hears of it once.
    void Finish() {
        if (finished_) {
            return;
        }
        finished_ = true;
        // A side turned away before its handshake was done has neither flag set: the switchboard
        // never heard of it and open_ never included it.
        if (connected_) {
            relay_.board_.Disconnected(*this, WallClockMs());
        }
        if (counted_) {
            --relay_.open_;
        }
    }

    // A plain reference: the relay has to outlive its sides and their pending handlers.
    WebSocketRelay& relay_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> upgrade_;
    std::deque<std::vector<std::uint8_t>> outbox_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool connected_ = false;
    bool counted_ = false;
    bool finished_ = false;
    websocket::close_reason closeReason_;
};

WebSocketRelay::WebSocketRelay(asio::io_context& context, Switchboard& board, WebSocketRelayOptions options)
    : context_(context), board_(board), options_(std::move(options)), acceptor_(context) {
    // These overloads throw on failure, so a taken address ends the construction before any accept
    // is pending. On POSIX systems reuse_address has to come before bind to let a restarted relay
    // have its port while old connections still linger.
    acceptor_.open(options_.endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(options_.endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    Accept();
}

// Tells the real port when the options asked for port 0.
tcp::endpoint WebSocketRelay::LocalEndpoint() const {
    return acceptor_.local_endpoint();
}

void WebSocketRelay::Accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        // The acceptor is closed or being destroyed, so the handler returns without touching the
        // relay.
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (error) {
            // Out of descriptors: let open sockets finish rather than spin on the failing accept.
            std::cerr << "sixdice-relay: WebSocket accept failed: " << error.message() << std::endl;
            // The handler's copy of the pointer keeps the timer alive until it fires; destroying
            // it earlier would cancel the wait. A lasting failure is thus tried about ten times a
            // second.
            auto pause = std::make_shared<asio::steady_timer>(context_, std::chrono::milliseconds(100));
            pause->async_wait([this, pause](beast::error_code) { Accept(); });
            return;
        }
        // Small messages go out at once instead of waiting to be merged. The error overload keeps
        // a connection that has already died from throwing here; its first read fails instead.
        socket.set_option(tcp::no_delay(true), error);
        std::make_shared<Side>(*this, std::move(socket))->Start();
        Accept();
    });
}

}  // namespace sixdice::services
