#pragma once

#include "http/ConnectionTable.h"
#include "http/HttpMetrics.h"
#include "http/Router.h"
#include "ops/EventLog.h"
#include "ops/Metrics.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace sixdice::services {

struct HttpServerOptions {
    boost::asio::ip::tcp::endpoint endpoint;
    int threads = 1;
    // A request must arrive whole within this time, and an idle keep-alive connection is closed after it.
    std::chrono::milliseconds requestTimeout{10000};
    std::size_t bodyLimit = 4096;
    // At a cap the idlest idle connection is closed to let the new one in; 0: no cap.
    std::size_t maxConnections = 0;
    std::size_t maxConnectionsPerAddress = 0;
};

// Whether the service can do its work (its store answers); `answer(ready, reason)` from any thread.
using ReadinessCheck = std::function<void(std::function<void(bool ready, std::string reason)> answer)>;

struct DrainReport {
    std::size_t connections = 0;  // open when the drain began
    std::size_t busy = 0;         // of them answering a request then
    std::size_t answered = 0;     // requests answered during the drain
    std::size_t leftOpen = 0;     // still open when the drain's time ran out
    double seconds = 0;
};

// What the sessions of one server share.
class HttpServerShared {
public:
    HttpServerShared(const Router& service, const HttpServerOptions& options, MetricsRegistry& metrics);

    const Router& service;
    Router operations;  // /healthz, /readyz, /metrics: answered before the service's own routes
    const HttpServerOptions options;
    HttpMetrics metrics;
    ConnectionTable connections;
    std::atomic<bool> draining{false};
    std::atomic<std::size_t> answeredWhileDraining{0};
    // Refusals are logged at most ten a second per status, the rest counted into the next line.
    LogThrottle& RefusalLog(unsigned status) {
        return refusalLog_[status >= 300 && status < 600 ? status - 300 : 0];
    }

private:
    std::array<LogThrottle, 300> refusalLog_;
};

// HTTP/1.1 with keep-alive on one io_context per thread: thread 0 accepts and hands each connection to
// the threads in turn; a connection stays on its thread. Besides the service's routes it answers
// GET /healthz (the process is alive), /readyz (ready for traffic) and /metrics (Prometheus text).
class HttpServer {
public:
    // Binds at once; throws boost::system::system_error when the address cannot be had.
    HttpServer(const Router& router, HttpServerOptions options, MetricsRegistry& metrics,
               ReadinessCheck readiness = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    boost::asio::ip::tcp::endpoint LocalEndpoint() const;
    // Thread 0's context, for the service's own timers.
    boost::asio::io_context& MainContext() { return *contexts_.front(); }

    // Serves until Stop, or until a drain has ended; returns once every thread has ended.
    void Run();
    // Safe from any thread and from a signal handler's completion.
    void Stop();
    // Stops accepting, closes idle connections and lets every request in flight be answered (then its
    // connection closes); Run returns once no connection is left or `limit` has passed. `done` runs on
    // thread 0 just before.
    void Drain(std::chrono::milliseconds limit, std::function<void(const DrainReport&)> done);

private:
    void Accept();
    void Refuse(boost::asio::ip::tcp::socket& socket, ConnectionTable::Admission why);
    void WaitForDrain(std::chrono::steady_clock::time_point started, std::chrono::milliseconds limit,
                      DrainReport report, std::function<void(const DrainReport&)> done);

    std::unique_ptr<HttpServerShared> shared_;
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer acceptPause_;
    boost::asio::steady_timer drainTimer_;
    std::size_t nextContext_ = 0;
    LogThrottle acceptFailures_;
    LogThrottle refusedConnections_;
};

// What a service does on SIGTERM or SIGINT: logs the signal, drains `server` within `limit`, logs what it
// drained.
void DrainOnSignal(HttpServer& server, std::chrono::milliseconds limit, int signal);

}  // namespace sixdice::services
