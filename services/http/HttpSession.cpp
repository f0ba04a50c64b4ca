#include "http/HttpSession.h"

#include "http/Cors.h"

#include <boost/asio/dispatch.hpp>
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

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(asio::ip::tcp::socket socket, const Router& router, const HttpServerOptions& options)
        : stream_(std::move(socket)), router_(router), options_(options), cors_(options.allowedOrigins) {
        beast::error_code error;
        const auto remote = stream_.socket().remote_endpoint(error);
        peer_ = error ? std::string() : remote.address().to_string();
    }

    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

private:
    void Read() {
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(options_.bodyLimit);
        stream_.expires_after(options_.requestTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error == http::error::body_limit) {
            Reply(ErrorReply(413, "request body over the limit"), 11, false);
            return;
        }
        if (error == http::error::header_limit) {
            Reply(ErrorReply(431, "request header over the limit"), 11, false);
            return;
        }
        if (error && error.category() == beast::http::make_error_code(http::error::bad_target).category() &&
            error != http::error::end_of_stream && error != http::error::partial_message) {
            Reply(ErrorReply(400, "malformed HTTP request"), 11, false);
            return;
        }
        if (error) {
            Close();
            return;
        }
        const auto& request = parser_->get();
        corsOrigin_ = cors_.AllowedOrigin(request);
        if (cors_.IsPreflight(request)) {
            HttpReply allowed;
            allowed.status = 204;
            allowed.contentType.clear();
            preflight_ = true;
            Reply(std::move(allowed), request.version(), request.keep_alive());
            return;
        }
        preflight_ = false;
        const std::string_view target = request.target();
        const HttpRequest incoming{request.method(), target.substr(0, target.find('?')), request.body(),
                                   peer_};
        const unsigned version = request.version();
        const bool keepAlive = request.keep_alive();
        router_.Dispatch(incoming, [self = shared_from_this(), version, keepAlive](HttpReply reply) {
            // A store may answer on its own thread: the connection is only ever touched on its own.
            asio::dispatch(self->stream_.get_executor(),
                           [self, version, keepAlive, reply = std::move(reply)]() mutable {
                               self->Reply(std::move(reply), version, keepAlive);
                           });
        });
    }

    void Reply(HttpReply reply, unsigned version, bool keepAlive) {
        response_ = {};
        response_.version(version);
        response_.result(reply.status);
        response_.set(http::field::server, "sixdice");
        if (!reply.contentType.empty()) {
            response_.set(http::field::content_type, reply.contentType);
        }
        if (corsOrigin_) {
            CorsPolicy::AddHeaders(response_, *corsOrigin_, preflight_);
        }
        if (!reply.allow.empty()) {
            response_.set(http::field::allow, reply.allow);
        }
        response_.body() = std::move(reply.body);
        response_.keep_alive(keepAlive);
        response_.prepare_payload();
        stream_.expires_after(options_.requestTimeout);
        http::async_write(
            stream_, response_,
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnWrite(error); });
    }

    void OnWrite(beast::error_code error) {
        if (error) {
            Close();
            return;
        }
        if (!response_.keep_alive()) {
            // Closing on unread input would reset the connection and could lose the reply in flight:
            // stop sending, then read and drop what the client still sends until it closes or times out.
            stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, error);
            Drain();
            return;
        }
        Read();
    }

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

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::array<char, 1024> drain_{};
    const Router& router_;
    const HttpServerOptions& options_;
    const CorsPolicy cors_;
    std::string peer_;
    // The allowed origin of the request being answered, if it came from one.
    std::optional<std::string> corsOrigin_;
    bool preflight_ = false;
};

}  // namespace

void StartHttpSession(asio::ip::tcp::socket socket, const Router& router, const HttpServerOptions& options) {
    std::make_shared<HttpSession>(std::move(socket), router, options)->Start();
}

}  // namespace sixdice::services
