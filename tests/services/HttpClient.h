#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <string>

namespace sixdice::testing {

struct HttpResult {
    int status = 0;  // 0: no answer (connection failed or closed)
    std::string body;
    std::string retryAfter;  // the Retry-After header, when there was one
};

// A keep-alive HTTP/1.1 client on one connection to a loopback port; it reconnects when the server closed it.
class HttpClient {
public:
    explicit HttpClient(int port);

    HttpResult Get(const std::string& path);
    HttpResult PostForm(const std::string& path, const std::string& form);
    HttpResult PostJson(const std::string& path, const std::string& json);
    HttpResult Send(const std::string& method, const std::string& path, const std::string& contentType,
                    const std::string& body);

private:
    bool Connect();

    int port_;
    boost::asio::io_context context_;
    boost::asio::ip::tcp::socket socket_;
    boost::beast::flat_buffer buffer_;
};

// "a=1&b=2" with each value percent-escaped.
std::string Form(std::initializer_list<std::pair<std::string, std::string>> fields);

}  // namespace sixdice::testing
