#include "http/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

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
        : stream_(std::move(socket)), router_(router), options_(options) {}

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
        const std::string_view target = request.target();
        const HttpRequest incoming{request.method(), target.substr(0, target.find('?')),
                                   request[http::field::content_type], request.body()};
        Reply(router_.Dispatch(incoming), request.version(), request.keep_alive());
    }

    void Reply(HttpReply reply, unsigned version, bool keepAlive) {
        response_ = {};
        response_.version(version);
        response_.result(reply.status);
        response_.set(http::field::server, "sixdice");
        response_.set(http::field::content_type, reply.contentType);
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
        if (error || !response_.keep_alive()) {
            Close();
            return;
        }
        Read();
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
    const Router& router_;
    const HttpServerOptions& options_;
};

}  // namespace

void StartHttpSession(asio::ip::tcp::socket socket, const Router& router, const HttpServerOptions& options) {
    std::make_shared<HttpSession>(std::move(socket), router, options)->Start();
}

}  // namespace sixdice::services
