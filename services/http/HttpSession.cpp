/*
 * Serves one connection as a loop of asynchronous steps: Read takes in one request, OnRead passes
 * it to a router, Reply sends the answer, and OnWrite starts the next Read or winds the connection
 * down through Drain and Close. The handler of each pending step holds a shared_ptr to the
 * session, which keeps it alive until nothing is pending. Calls that may come from other threads
 * are first moved to the stream's executor, so the plain flags need no lock.
 */
#include "http/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <memory>
#include <optional>

namespace sixdice::services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kHeaderLimit = 8192;
constexpr std::size_t kLoggedReasonBytes = 200;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The reply to a request that broke the protocol; nothing when the read ended for another reason.
std::optional<HttpReply> ProtocolRefusal(beast::error_code error) {
    // The two limits belong to the same error category as the catch-all below, so they must be
    // tested first or they would go out as 400.
    if (error == http::error::body_limit) {
        return ErrorReply(413, "request body over the limit");
    }
    if (error == http::error::header_limit) {
        return ErrorReply(431, "request header over the limit");
    }
    // The category covers what the HTTP parser reports; timeouts and socket errors have others and
    // get no reply. The two exceptions mean the peer has closed, between requests or in the middle
    // of one.
    if (error && error.category() == beast::http::make_error_code(http::error::bad_target).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
        return ErrorReply(400, "malformed HTTP request");
    }
    return std::nullopt;
}

class HttpSession final : public TrackedConnection, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(asio::ip::tcp::socket socket, HttpServerShared& server)
        : stream_(std::move(socket)), server_(server) {
        beast::error_code error;
        const auto peer = stream_.socket().remote_endpoint(error);
        if (!error) {
            address_ = peer.address();
        }
        lastActive = server_.connections.Activity();
    }

    ~HttpSession() override {
        server_.connections.Remove(this);
        server_.metrics.Closed();
    }

    void Start() {
        // Not possible in the constructor: shared_from_this works only once a shared_ptr owns the
        // object.
        server_.connections.Add(shared_from_this(), address_);
        server_.metrics.Opened();
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            // A drain that began while this connection was being handed over has not seen it.
            if (self->server_.draining.load()) {
                self->Close();
                return;
            }
            self->Read();
        });
    }

    void CloseWhenIdle(ConnectionClose why) override {
        asio::post(stream_.get_executor(), [self = shared_from_this(), why] {
            // Without this check a connection that closed before the posted step ran would be
            // counted as closed early.
            if (self->closed_) {
                return;
            }
            // A request already arriving is let in during a drain; a slow one is not kept for a new client.
            const bool arriving = why == ConnectionClose::Drain && self->reading_ &&
                                  (self->buffer_.size() > 0 || (self->parser_ && self->parser_->got_some()));
            // The flag makes Reply announce the close and OnWrite carry it out. During a drain
            // half a header in the buffer is enough to wait for; for another reason only a busy
            // connection is spared.
            if (self->busy.load() || arriving) {
                self->closeAfterReply_ = true;
                return;
            }
            if (why != ConnectionClose::Drain) {
                self->server_.metrics.ClosedEarly(why);
            }
            self->Close();
        });
    }

private:
    void Read() {
        // A parser handles a single message, so each request gets a new one; buffer_ stays, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(server_.options.bodyLimit);
        // Set once for the whole read, so it limits both the idle wait and a request that trickles
        // in.
        stream_.expires_after(server_.options.requestTimeout);
        reading_ = true;
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        reading_ = false;
        started_ = std::chrono::steady_clock::now();
        // Keeps a request that could not be parsed from being counted under the previous request's
        // path.
        path_ = "other";
        if (auto refusal = ProtocolRefusal(error)) {
            // 11 is HTTP/1.1. The connection is not kept, since after a parse error it is unclear
            // where the next request begins.
            Reply(std::move(*refusal), 11, false);
            return;
        }
        if (error) {
            Close();
            return;
        }
        busy = true;
        const auto& request = parser_->get();
        const std::string_view target = request.target();
        // The views point into parser_, which stays untouched until the next Read. "/metrics?x=1"
        // gives "/metrics"; without a question mark find returns npos and the target is taken
        // whole.
        const HttpRequest incoming{request.method(), target.substr(0, target.find('?')), request.body(),
                                   address_};
        path_.assign(incoming.path);
        const unsigned version = request.version();
        const bool keepAlive = request.keep_alive();
        // Has looks at the path alone, so an operations path hides a service route of the same
        // path whatever the method.
        const Router& router = server_.operations.Has(incoming.path) ? server_.operations : server_.service;
        router.Dispatch(incoming, [self = shared_from_this(), version, keepAlive](HttpReply reply) {
            // A store may answer on its own thread: the connection is only ever touched on its own.
            asio::dispatch(self->stream_.get_executor(),
                           [self, version, keepAlive, reply = std::move(reply)]() mutable {
                               self->Reply(std::move(reply), version, keepAlive);
                           });
        });
    }

    void Reply(HttpReply reply, unsigned version, bool keepAlive) {
        busy = true;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        server_.metrics.Request(path_, reply.status, seconds);
        if (server_.draining.load()) {
            server_.answeredWhileDraining.fetch_add(1);
        }
        if (reply.status >= 300) {
            LogRefusal(reply);
        }
        // A member because async_write uses it until it completes; cleared so that Allow or
        // Retry-After of the last reply does not carry over into this one.
        response_ = {};
        response_.version(version);
        response_.result(reply.status);
        response_.set(http::field::server, "sixdice");
        response_.set(http::field::content_type, reply.contentType);
        if (!reply.allow.empty()) {
            response_.set(http::field::allow, reply.allow);
        }
        if (reply.retryAfterSeconds > 0) {
            response_.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
        }
        response_.body() = std::move(reply.body);
        response_.keep_alive(keepAlive && !closeAfterReply_ && !server_.draining.load());
        response_.prepare_payload();
        // The deadline set in Read may have passed while the handler worked; the write gets a full
        // one of its own.
        stream_.expires_after(server_.options.requestTimeout);
        http::async_write(
            stream_, response_,
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnWrite(error); });
    }

    void LogRefusal(const HttpReply& reply) {
        const auto held = server_.RefusalLog(reply.status).Pass(NowMs());
        if (!held) {
            return;
        }
        LogFields fields = {{"route", path_}, {"status", reply.status}};
        if (reply.contentType == "text/plain") {
            std::string reason = reply.body.substr(0, kLoggedReasonBytes);
            while (!reason.empty() && reason.back() == '\n') {
                reason.pop_back();
            }
            fields["reason"] = reason;
        }
        fields["address"] = address_.to_string();
        if (*held > 0) {
            fields["heldBack"] = *held;
        }
        ServiceLog().Write(reply.status >= 500 ? LogLevel::Error : LogLevel::Warning, "http_refused", fields);
    }

    void OnWrite(beast::error_code error) {
        busy = false;
        lastActive = server_.connections.Activity();
        if (error) {
            Close();
            return;
        }
        // A close asked for while this reply was on its way takes effect now.
        if (!response_.keep_alive() || closeAfterReply_ || server_.draining.load()) {
            // Closing on unread input would reset the connection and could lose the reply in flight:
            // stop sending, then read and drop what the client still sends until it closes or times out.
            stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, error);
            if (server_.draining.load()) {
                // With the default 10000 ms this waits 500 ms, with a timeout of 300 ms only 300.
                // Outside a drain the deadline set in Reply goes on running.
                stream_.expires_after(std::min<std::chrono::milliseconds>(server_.options.requestTimeout,
                                                                          std::chrono::milliseconds(500)));
            }
            Drain();
            return;
        }
        Read();
    }

    // The loop ends on an error: the peer's close, the deadline, or a Close from CloseWhenIdle,
    // which finds neither busy nor reading_ set here and so does not wait.
    void Drain() {
        stream_.async_read_some(asio::buffer(drain_),
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    if (error) {
                                        self->Close();
                                        return;
                                    }
                                    self->Drain();
                                });
    }

    // May run twice: closing the stream cancels a pending read, whose handler comes back with an
    // error and closes again, so errors are ignored.
    void Close() {
        closed_ = true;
        beast::error_code ignored;
        stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::array<char, 1024> drain_{};
    HttpServerShared& server_;
    asio::ip::address address_;
    std::chrono::steady_clock::time_point started_;
    std::string path_ = "other";
    bool reading_ = false;
    bool closeAfterReply_ = false;
    bool closed_ = false;
};

}  // namespace

void StartHttpSession(asio::ip::tcp::socket socket, HttpServerShared& server) {
    std::make_shared<HttpSession>(std::move(socket), server)->Start();
}

}  // namespace sixdice::services
