/*
 * Carries relay packets over one WebSocket, plain or TLS as the URL's scheme asks. Open starts a
 * chain of asynchronous steps (resolve, connect, TLS handshake for wss, WebSocket handshake), each
 * handler starting the next, and ends in a read that renews itself. Handlers run only inside Poll,
 * Flush and Close, so the link advances only while its owner keeps calling. Outcomes and packets
 * queue up as events for Poll, and a failed step gives one Disconnected event.
 */
#include "platform/netfw/WebSocketRelayTransport.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <optional>
#include <type_traits>

#include "platform/core/Log.h"
#include "platform/netfw/UnreachableRelayLink.h"
#include "platform/services/Url.h"

namespace sixdice {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// The relay refuses larger game messages; one frame byte rides on top.
constexpr std::size_t MAX_MESSAGE_BYTES = (1 << 20) + 1;
// Reliable bytes that may wait for the socket; a link this far behind is as good as lost.
constexpr std::size_t MAX_QUEUED_BYTES = 8 << 20;
// Unreliable messages are dropped while this much waits: a newer pose follows.
constexpr std::size_t UNRELIABLE_QUEUE_BYTES = 64 << 10;
// Used twice: one span covers the TCP connect and the TLS handshake together, another the
// WebSocket handshake.
constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(5);
// Nothing heard this long (pings go out at half of it) and the relay counts as lost, as ENet's does.
constexpr auto IDLE_TIMEOUT = std::chrono::seconds(5);

using PlainSocket = websocket::stream<beast::tcp_stream>;
using TlsSocket = websocket::stream<ssl::stream<beast::tcp_stream>>;

// One WebSocket to the relay on an io_context of its own, which Poll runs without blocking.
template <class Socket>
class BeastRelayLink final : public RelayLink {
    // Chosen at compile time because a plain stream has no TLS layer: the handshake code in
    // OnResolved would not compile for it.
    static constexpr bool TLS = std::is_same_v<Socket, TlsSocket>;
    // Each handler copies this pointer when its operation starts. Setting the flag to false
    // disowns the operations still pending, whose handlers asio calls even after a cancel; a new
    // flag then serves later ones.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    explicit BeastRelayLink(Url url) : url_(std::move(url)), resolver_(io_), tls_(ssl::context::tls_client) {
        if constexpr (TLS) {
            // The system's trusted certificates (SSL_CERT_FILE and SSL_CERT_DIR are honoured).
            tls_.set_default_verify_paths();
            // This checks the certificate chain only; OnResolved adds the check that the
            // certificate names the host.
            tls_.set_verify_mode(ssl::verify_peer);
        }
    }
    ~BeastRelayLink() override { Close(); }

    // The address and port are ignored, as the URL from the constructor names the target. True
    // means only that the attempt has begun; its result arrives as a Connected or Disconnected
    // event.
    bool Open(const std::string&, std::uint16_t) override {
        Close();
        alive_ = std::make_shared<bool>(true);
        if constexpr (TLS) {
            socket_.emplace(io_, tls_);
        } else {
            socket_.emplace(io_);
        }
        socket_->read_message_max(MAX_MESSAGE_BYTES);
        // Beast sends text frames by default, and those must hold valid UTF-8, which packets need
        // not.
        socket_->binary(true);
        resolver_.async_resolve(
            url_.Host(), std::to_string(url_.EffectivePort()),
            [this, alive = alive_](beast::error_code error, tcp::resolver::results_type found) {
                if (*alive) {
                    error ? Fail("resolve: " + error.message()) : OnResolved(found);
                }
            });
        return true;
    }

    void Send(std::span<const std::uint8_t> bytes, Channel channel) override {
        if (!open_) {
            return;
        }
        // With 65536 bytes or more waiting, an unreliable packet is dropped while a reliable one
        // still queues.
        if (channel == Channel::Unreliable && queuedBytes_ >= UNRELIABLE_QUEUE_BYTES) {
            return;
        }
        // A reliable packet may not be skipped, so the whole link fails instead.
        if (queuedBytes_ + bytes.size() > MAX_QUEUED_BYTES) {
            Fail("the socket does not keep up with what the game sends");
            return;
        }
        std::vector<std::uint8_t> message;
        message.reserve(bytes.size() + 1);
        message.push_back(static_cast<std::uint8_t>(channel));
        message.insert(message.end(), bytes.begin(), bytes.end());
        queuedBytes_ += message.size();
        outbox_.push_back(std::move(message));
        // A size of one means no write was in flight. Otherwise the running write's handler goes
        // on to this message, since a stream allows only one async_write at a time.
        if (outbox_.size() == 1) {
            WriteNext();
        }
    }

    // The order matters. The flag goes first, so handlers run by the poll below return at once;
    // closing the socket and cancelling the resolver end pending operations; the poll runs the
    // handlers that are ready while the socket and outbox still exist. Events not yet polled are
    // dropped, so the owner's own Close reports no Disconnected.
    void Close() override {
        *alive_ = false;
        open_ = false;
        if (socket_) {
            beast::error_code ignored;
            beast::get_lowest_layer(*socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(*socket_).socket().close(ignored);
        }
        resolver_.cancel();
        // A context that runs out of work stops, and then runs nothing until restarted; Poll and
        // Flush restart it for the same reason.
        io_.restart();
        io_.poll();
        socket_.reset();
        outbox_.clear();
        queuedBytes_ = 0;
        events_.clear();
        failed_ = false;
    }

    bool Poll(TransportEvent& event) override {
        io_.restart();
        io_.poll();
        if (events_.empty()) {
            return false;
        }
        event = std::move(events_.front());
        events_.pop_front();
        return true;
    }

    // Send already starts the writes, so this only lets finished ones hand over to the next. It
    // does not wait for the outbox to empty.
    void Flush() override {
        io_.restart();
        io_.poll();
    }

    std::string Name() const override { return "WebSocket"; }

private:
    // Needs socket_ to be set, as it is for the handlers and for Send while open. The outbox and
    // socket stay in place until Close, because operations still pending refer to them.
    void Fail(const std::string& why) {
        if (failed_) {
            return;
        }
        failed_ = true;
        open_ = false;
        Log::Error("WebSocket link to the relay at " + url_.ToString() + ": " + why);
        *alive_ = false;
        // Disowns the other pending operations, whose handlers would otherwise report the closed
        // socket as errors of their own.
        alive_ = std::make_shared<bool>(true);
        beast::error_code ignored;
        beast::get_lowest_layer(*socket_).socket().close(ignored);
        events_.push_back({TransportEvent::Kind::Disconnected, 0, Channel::Reliable, {}});
    }

    void OnResolved(const tcp::resolver::results_type& found) {
        beast::get_lowest_layer(*socket_).expires_after(CONNECT_TIMEOUT);
        beast::get_lowest_layer(*socket_).async_connect(
            found, [this, alive = alive_](beast::error_code error, const tcp::endpoint&) {
                if (!*alive) {
                    return;
                }
                if (error) {
                    Fail("connect: " + error.message());
                    return;
                }
                // Turns off Nagle's algorithm, so small packets are not held back to be merged.
                beast::get_lowest_layer(*socket_).socket().set_option(tcp::no_delay(true), error);
                if constexpr (TLS) {
                    auto& stream = socket_->next_layer();
                    // Tells the server which host is wanted, so one with several certificates can
                    // choose; it has to be set before the handshake.
                    SSL_set_tlsext_host_name(stream.native_handle(), url_.Host().c_str());
                    stream.set_verify_callback(ssl::host_name_verification(url_.Host()));
                    stream.async_handshake(
                        ssl::stream_base::client, [this, alive = alive_](beast::error_code tlsError) {
                            if (*alive) {
                                tlsError ? Fail("TLS: " + tlsError.message()) : Handshake();
                            }
                        });
                } else {
                    Handshake();
                }
            });
    }

    void Handshake() {
        // The WebSocket layer keeps its own timers from here on. Left running, the connect
        // deadline would cut off a working link.
        beast::get_lowest_layer(*socket_).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = CONNECT_TIMEOUT;
        timeout.idle_timeout = IDLE_TIMEOUT;
        timeout.keep_alive_pings = true;
        socket_->set_option(timeout);
        // The Host header names the port only when the URL does.
        const std::string host = url_.Host() + (url_.Port() ? ":" + std::to_string(*url_.Port()) : "");
        socket_->async_handshake(host, url_.Path(), [this, alive = alive_](beast::error_code error) {
            if (!*alive) {
                return;
            }
            if (error) {
                Fail("handshake: " + error.message());
                return;
            }
            open_ = true;
            // Queued before the first read starts, so Connected comes ahead of any Data.
            events_.push_back({TransportEvent::Kind::Connected, 0, Channel::Reliable, {}});
            ReadNext();
        });
    }

    void ReadNext() {
        socket_->async_read(readBuffer_, [this, alive = alive_](beast::error_code error, std::size_t) {
            if (!*alive) {
                return;
            }
            if (error) {
                Fail(error == websocket::error::closed ? "the relay closed it" : "read: " + error.message());
                return;
            }
            const auto data = readBuffer_.cdata();
            const auto* bytes = static_cast<const std::uint8_t*>(data.data());
            // The empty test must come before bytes[0] is read. Control is the highest channel, so
            // a first byte of 3 or more is refused; such a message is logged and skipped, and the
            // link stays up.
            if (!socket_->got_binary() || data.size() == 0 ||
                bytes[0] > static_cast<std::uint8_t>(Channel::Control)) {
                Log::Error("Ignored a message from the relay that is no relay frame");
            } else {
                // The bytes 1, 10, 20 become an Unreliable packet holding 10, 20, copied out
                // before the buffer is emptied.
                events_.push_back({TransportEvent::Kind::Data,
                                   0,
                                   static_cast<Channel>(bytes[0]),
                                   {bytes + 1, bytes + data.size()}});
            }
            // async_read appends to the buffer, so without this the next message would begin with
            // the old one's bytes.
            readBuffer_.consume(readBuffer_.size());
            ReadNext();
        });
    }

    void WriteNext() {
        // The buffer only points at the front message, which must stay in the outbox until the
        // write is done. A deque's push_back does not move its elements, so Send may add more
        // meanwhile.
        socket_->async_write(asio::buffer(outbox_.front()),
                             [this, alive = alive_](beast::error_code error, std::size_t) {
                                 if (!*alive) {
                                     return;
                                 }
                                 if (error) {
                                     Fail("write: " + error.message());
                                     return;
                                 }
                                 queuedBytes_ -= outbox_.front().size();
                                 outbox_.pop_front();
                                 if (!outbox_.empty()) {
                                     WriteNext();
                                 }
                             });
    }

    Url url_;
    // Declared before the resolver and socket built on it, so it is destroyed after them.
    asio::io_context io_;
    tcp::resolver resolver_;
    ssl::context tls_;
    std::optional<Socket> socket_;
    bool open_ = false;
    bool failed_ = false;
    beast::flat_buffer readBuffer_;
    std::deque<std::vector<std::uint8_t>> outbox_;
    std::size_t queuedBytes_ = 0;
    std::deque<TransportEvent> events_;
};

}  // namespace

// An unusable address still gives a link, not null: the error appears when that link is opened.
std::unique_ptr<RelayLink> CreateWebSocketRelayLink(const std::string& url) {
    std::optional<Url> parsed = Url::Parse(url);
    if (parsed && parsed->Scheme() == "ws") {
        return std::make_unique<BeastRelayLink<PlainSocket>>(std::move(*parsed));
    }
    if (parsed && parsed->Scheme() == "wss") {
        return std::make_unique<BeastRelayLink<TlsSocket>>(std::move(*parsed));
    }
    return std::make_unique<UnreachableRelayLink>("The relay's WebSocket address \"" + url +
                                                  "\" is not a ws:// or wss:// address");
}

}  // namespace sixdice
