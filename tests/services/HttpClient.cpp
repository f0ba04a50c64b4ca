/*
 * Sends blocking HTTP requests to a loopback port over one connection that is reused between
 * calls. Get, PostForm and PostJson all go through Send, which connects when the socket is closed
 * and makes at most two attempts. Failures are not thrown from the network calls but show up as a
 * result with status 0.
 */
#include "services/HttpClient.h"

#include <boost/beast/http.hpp>

namespace sixdice::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Nothing is connected yet; the first Send does that. `socket_` needs `context_` built before it,
// which the order of the members in the class ensures.
HttpClient::HttpClient(int port) : port_(port), socket_(context_) {}

bool HttpClient::Connect() {
    beast::error_code error;
    socket_.close(error);
    // Bytes left from the old connection would otherwise be read as the start of the next reply.
    buffer_.clear();
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)}, error);
    return !error;
}

HttpResult HttpClient::Get(const std::string& path) {
    return Send("GET", path, "", "");
}

HttpResult HttpClient::PostForm(const std::string& path, const std::string& form) {
    return Send("POST", path, "application/x-www-form-urlencoded", form);
}

HttpResult HttpClient::PostJson(const std::string& path, const std::string& json) {
    return Send("POST", path, "application/json", json);
}

HttpResult HttpClient::Send(const std::string& method, const std::string& path,
                            const std::string& contentType, const std::string& body) {
    http::request<http::string_body> request(http::string_to_verb(method), path, 11);
    request.set(http::field::host, "127.0.0.1");
    if (!contentType.empty()) {
        request.set(http::field::content_type, contentType);
    }
    request.body() = body;
    request.keep_alive(true);
    // Derives the Content-Length from the body, so it has to come after the body is set.
    request.prepare_payload();
    // A kept connection the server has since closed fails on first use: retry once on a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A failed connect ends the call at once; only a failed write or read leads to the second
        // attempt. A request can therefore reach the server twice if its reply was lost.
        if (!socket_.is_open() && !Connect()) {
            return {};
        }
        beast::error_code error;
        http::write(socket_, request, error);
        http::response<http::string_body> response;
        if (!error) {
            http::read(socket_, buffer_, response, error);
        }
        if (!error) {
            // When the server announces that it will close, closing here makes the next Send
            // connect anew instead of failing first.
            if (!response.keep_alive()) {
                socket_.close(error);
            }
            return {static_cast<int>(response.result_int()), response.body(),
                    std::string(response[http::field::retry_after])};
        }
        // Closing is what makes the next attempt open a new connection.
        socket_.close(error);
    }
    return {};
}

std::string Form(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out += '&';
        }
        out += name + '=';
        // The bytes are taken as unsigned because isalnum is undefined for negative values, as
        // non-ASCII characters may be in a plain char.
        for (const unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                static constexpr char kHex[] = "0123456789ABCDEF";
                out += '%';
                // The high four bits give the first digit and the low four the second: '+' is 0x2B
                // and becomes %2B.
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            }
        }
    }
    return out;
}

}  // namespace sixdice::testing
