#pragma once

#include "http/Router.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sixdice::services {

struct HttpServerOptions {
    boost::asio::ip::tcp::endpoint endpoint;
    int threads = 1;
    // A request must arrive whole within this time, and an idle keep-alive connection is closed after it.
    std::chrono::milliseconds requestTimeout{10000};
    std::size_t bodyLimit = 4096;
    // Web page origins that may call the service from a browser (CORS); none by default.
    std::vector<std::string> allowedOrigins;
};

// HTTP/1.1 with keep-alive on one io_context per thread: thread 0 accepts and hands each connection to
// the threads in turn; a connection stays on its thread.
class HttpServer {
public:
    // Binds at once; throws boost::system::system_error when the address cannot be had.
    HttpServer(const Router& router, HttpServerOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    boost::asio::ip::tcp::endpoint LocalEndpoint() const;
    // Thread 0's context, for the service's own timers.
    boost::asio::io_context& MainContext() { return *contexts_.front(); }

    // Serves until Stop; returns once every thread has ended.
    void Run();
    // Safe from any thread and from a signal handler's completion.
    void Stop();

private:
    void Accept();

    const Router& router_;
    HttpServerOptions options_;
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer acceptPause_;
    std::size_t nextContext_ = 0;
};

}  // namespace sixdice::services
