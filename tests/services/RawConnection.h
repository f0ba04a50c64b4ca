#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/streambuf.hpp>

#include <string>

namespace sixdice::testing {

// A plain TCP connection to a loopback port, for what HttpClient hides: a request written and its reply
// read later, a connection that sends nothing, the server closing it.
class RawConnection {
public:
    // `from`: the loopback address to connect from (any 127.x.y.z), so that one test can be several clients.
    explicit RawConnection(int port, const std::string& from = "");
    bool Connected() const { return connected_; }

    void Write(const std::string& bytes);
    // The whole reply to one request (headers and a Content-Length body); empty when the connection ended.
    std::string ReadReply();
    // One line of a line-based reply (Redis's "+OK"), without its line end.
    std::string ReadLine();
    // Whether the server has closed the connection (a read ends with no byte).
    bool ClosedByServer();

private:
    boost::asio::io_context context_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::streambuf buffer_;
    bool connected_ = false;
};

std::string GetRequest(const std::string& path);
std::string CheckInRequest(const std::string& playerId);

}  // namespace sixdice::testing
