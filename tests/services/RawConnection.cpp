/*
 * Speaks HTTP and Redis's line protocol over a bare blocking socket, so a test decides when to
 * write and when to read. Both readers share one buffer: whatever arrives beyond the current reply
 * or line stays there for the next call.
 */
#include "services/RawConnection.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "services/HttpClient.h"

#include <regex>

namespace sixdice::testing {

namespace asio = boost::asio;

RawConnection::RawConnection(int port, const std::string& from) : socket_(context_) {
    boost::system::error_code error;
    // Binding before connecting fixes the source address, and port 0 leaves the port to the
    // system. bind needs an open socket, whereas connect opens one by itself.
    if (!from.empty()) {
        socket_.open(asio::ip::tcp::v4(), error);
        socket_.bind({asio::ip::make_address(from), 0}, error);
    }
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, error);
    connected_ = !error;
    // Only a deadline for a test that would otherwise hang: nothing waits on it.
    const timeval limit{30, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void RawConnection::Write(const std::string& bytes) {
    boost::system::error_code error;
    asio::write(socket_, asio::buffer(bytes), error);
}

std::string RawConnection::ReadReply() {
    boost::system::error_code error;
    const std::size_t headerEnd = asio::read_until(socket_, buffer_, "\r\n\r\n", error);
    if (error) {
        return {};
    }
    std::string reply(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + headerEnd);
    buffer_.consume(headerEnd);
    std::smatch length;
    const std::size_t bodyBytes =
        std::regex_search(reply, length, std::regex("Content-Length: ([0-9]+)", std::regex::icase))
            ? std::stoul(length[1])
            : 0;
    // Part of the body may have come in with the headers. With a Content-Length of 6 and 2 bytes
    // buffered, only 4 more are read; asking for 6 would block.
    if (buffer_.size() < bodyBytes) {
        asio::read(socket_, buffer_, asio::transfer_exactly(bodyBytes - buffer_.size()), error);
    }
    reply.append(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + bodyBytes);
    buffer_.consume(bodyBytes);
    return reply;
}

std::string RawConnection::ReadLine() {
    boost::system::error_code error;
    const std::size_t end = asio::read_until(socket_, buffer_, "\r\n", error);
    if (error) {
        return {};
    }
    // `end` counts the line end as well: for "+OK\r\n" it is 5, and the line is the first 3
    // characters.
    std::string line(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + end - 2);
    buffer_.consume(end);
    return line;
}

// Blocks until a byte or the end arrives. It reads the socket and not the buffer, and swallows a
// byte it gets, so read all expected replies first.
bool RawConnection::ClosedByServer() {
    char byte;
    boost::system::error_code error;
    const std::size_t got = socket_.read_some(asio::buffer(&byte, 1), error);
    return got == 0 && (error == asio::error::eof || error == asio::error::connection_reset);
}

std::string GetRequest(const std::string& path) {
    // HTTP/1.1 keeps the connection open unless told otherwise, so it idles after the reply.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Carries no playerSecret, so it suits a player's first check-in.
std::string CheckInRequest(const std::string& playerId) {
    const std::string body = Form({{"playerId", playerId}, {"netcodeVersion", "1"}});
    return "POST /check-in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace sixdice::testing
