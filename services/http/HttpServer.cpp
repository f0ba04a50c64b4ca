/*
 * Accepts connections on one thread and spreads them over several, each running its own
 * io_context. Accept keeps itself going: it waits for a connection, asks the connection table
 * whether it fits, starts a session or refuses, and then waits again. The acceptor and its timers
 * belong to the first context, which runs on the thread that calls Run. Drain ends that chain,
 * asks the connections to close and polls until they are gone or the time is up; stopping the
 * contexts then lets Run return.
 */
#include "http/HttpServer.h"

#include "http/HttpSession.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <csignal>

namespace sixdice::services {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Connections closed for new ones that may still be open; the descriptor reserve covers them.
constexpr std::size_t kClosingAtMost = 16;

std::vector<std::unique_ptr<asio::io_context>> MakeContexts(int threads) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // At least one context, even for 0 or a negative count. The hint of 1 tells each that a single
    // thread runs it.
    for (int i = 0; i < std::max(1, threads); ++i) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
    }
    return contexts;
}

// From the monotonic clock, so that a change of the system time does not disturb the log
// throttles.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> RoutesOf(const Router& service) {
    std::vector<std::string> routes = service.Paths();
    // The server's own paths are named too, or their requests would be counted under "other".
    routes.insert(routes.end(), {"/healthz", "/readyz", "/metrics"});
    return routes;
}

HttpReply TextReply(unsigned status, std::string text, std::string contentType = "text/plain") {
    HttpReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(text);
    return reply;
}

}  // namespace

HttpServerShared::HttpServerShared(const Router& serviceRoutes, const HttpServerOptions& serverOptions,
                                   MetricsRegistry& registry)
    : service(serviceRoutes),
      options(serverOptions),
      metrics(registry, RoutesOf(serviceRoutes)),
      connections(serverOptions.maxConnections, serverOptions.maxConnectionsPerAddress) {
    // Read from the connections when scraped: no shared counter for the request path to contend on.
    registry.Sampled("sixdice_http_requests_in_flight", "Requests read and not yet answered",
                     prometheus::MetricType::Gauge, {},
                     [this] { return static_cast<double>(connections.Busy()); });
    for (LogThrottle& throttle : refusalLog_) {
        throttle.SetInterval(std::chrono::milliseconds(100));
    }
}

HttpServer::HttpServer(const Router& router, HttpServerOptions options, MetricsRegistry& metrics,
                       ReadinessCheck readiness)
    : shared_(std::make_unique<HttpServerShared>(router, options, metrics)),
      contexts_(MakeContexts(options.threads)),
      acceptor_(*contexts_.front()),
      acceptPause_(*contexts_.front()),
      drainTimer_(*contexts_.front()) {
    Router& operations = shared_->operations;
    operations.Add(http::verb::get, "/healthz", [](const HttpRequest&) { return TextReply(200, "alive\n"); });
    operations.AddDeferred(http::verb::get, "/readyz",
                           [this, readiness](const HttpRequest&, Responder respond) {
                               // Draining comes before the readiness check, so whoever polls this
                               // path stops sending clients here even while the service itself is
                               // still healthy.
                               if (shared_->draining.load()) {
                                   respond(TextReply(503, "draining\n"));
                                   return;
                               }
                               // Without a check the server is ready as soon as it answers.
                               if (!readiness) {
                                   respond(TextReply(200, "ready\n"));
                                   return;
                               }
                               readiness([respond = std::move(respond)](bool ready, std::string reason) {
                                   respond(ready ? TextReply(200, "ready\n") : TextReply(503, reason + '\n'));
                               });
                           });
    // Keeps a reference to the registry, which therefore has to outlive the server.
    operations.Add(http::verb::get, "/metrics", [&metrics](const HttpRequest&) {
        return TextReply(200, metrics.Render(), "text/plain; version=0.0.4; charset=utf-8");
    });

    acceptor_.open(options.endpoint.protocol());
    // Lets a restarted server bind its port while connections of the previous process still linger
    // in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(options.endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    // Only queues the first accept; nothing is served before Run. A failed open, bind or listen
    // has thrown by now.
    Accept();
}

// Stops the contexts but joins nothing: the threads belong to Run, which has to have returned
// before the server is destroyed.
HttpServer::~HttpServer() {
    Stop();
}

tcp::endpoint HttpServer::LocalEndpoint() const {
    return acceptor_.local_endpoint();
}

void HttpServer::Accept() {
    // Connections closed to make room go on their own threads: while too many are still open, accepting
    // more would run the process out of descriptors.
    const std::size_t cap = shared_->options.maxConnections;
    // With a cap of 1000, accepting pauses at 1016 open connections and looks again every
    // millisecond. Without a cap it never pauses here.
    if (cap > 0 && shared_->connections.Size() >= cap + kClosingAtMost) {
        acceptPause_.expires_after(std::chrono::milliseconds(1));
        acceptPause_.async_wait([this](boost::system::error_code waited) {
            // A cancelled wait ends the chain, which is how Drain gets rid of a pending pause.
            if (!waited) {
                Accept();
            }
        });
        return;
    }
    // Contexts take turns: with three of them, 0, 1, 2, 0. The new socket lives on the target
    // context, but this handler still runs on the acceptor's, so nextContext_ needs no lock.
    asio::io_context& target = *contexts_[nextContext_];
    nextContext_ = (nextContext_ + 1) % contexts_.size();
    acceptor_.async_accept(target, [this](boost::system::error_code error, tcp::socket socket) {
        // Returns without accepting again. The draining check also covers a connection that was
        // accepted just before the acceptor closed.
        if (error == asio::error::operation_aborted || shared_->draining.load()) {
            return;
        }
        if (error) {
            // Out of descriptors or memory: give the open connections time to finish instead of spinning.
            if (const auto held = acceptFailures_.Pass(NowMs())) {
                ServiceLog().Error("accept_failed", {{"reason", error.message()}, {"heldBack", *held}});
            }
            acceptPause_.expires_after(std::chrono::milliseconds(100));
            acceptPause_.async_wait([this](boost::system::error_code waited) {
                if (!waited) {
                    Accept();
                }
            });
            return;
        }
        socket.set_option(tcp::no_delay(true), error);
        // Fails when the client has already gone. There is no address to count then, so the socket
        // goes on to a session without the caps being checked.
        const auto peer = socket.remote_endpoint(error);
        const auto admission =
            error ? ConnectionTable::Admission::Admitted : shared_->connections.Admit(peer.address());
        if (admission == ConnectionTable::Admission::Admitted) {
            StartHttpSession(std::move(socket), *shared_);
        } else {
            Refuse(socket, admission);
        }
        Accept();
    });
}

void HttpServer::Refuse(tcp::socket& socket, ConnectionTable::Admission why) {
    const bool byAddress = why == ConnectionTable::Admission::RefusedAddress;
    // Every refusal is counted, while the log below is throttled and reports how many lines it
    // held back.
    shared_->metrics.ClosedEarly(byAddress ? ConnectionClose::RefusedAddress : ConnectionClose::RefusedFull);
    boost::system::error_code error;
    const auto peer = socket.remote_endpoint(error);
    if (const auto held = refusedConnections_.Pass(NowMs())) {
        ServiceLog().Warning("connection_refused",
                             {{"address", error ? std::string("?") : peer.address().to_string()},
                              {"reason", byAddress ? "address holds its most connections, all busy"
                                                   : "server holds its most connections, all busy"},
                              {"heldBack", *held}});
    }
    // A fresh socket's send buffer is empty: the short reply goes out at once, without waiting.
    static constexpr std::string_view kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
        "Retry-After: 1\r\nConnection: close\r\n\r\ntoo many connections\n";
    // This runs on the accepting thread, so a write that cannot go out at once must fail rather
    // than block. Errors are ignored because the socket is closed either way. The Content-Length
    // of 21 is the length of the body with its newline, and the two must change together.
    socket.non_blocking(true, error);
    socket.write_some(asio::buffer(kBusy), error);
    socket.shutdown(tcp::socket::shutdown_both, error);
    socket.close(error);
}

void HttpServer::Run() {
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    // Starts at 1, because the calling thread runs the first context: four contexts make three new
    // threads.
    for (std::size_t i = 1; i < contexts_.size(); ++i) {
        // A context without connections has no work, and its run would return before the first
        // socket is handed to it.
        guards.push_back(asio::make_work_guard(*contexts_[i]));
        threads.emplace_back([context = contexts_[i].get()] { context->run(); });
    }
    contexts_.front()->run();
    // The first context decides when the server ends. The others have to be stopped before the
    // join, since their guards would keep them running forever.
    for (auto& context : contexts_) {
        context->stop();
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

// May be called from any thread. Handlers still queued are not run, so open requests are not
// waited for; Drain is the way to let them finish.
void HttpServer::Stop() {
    for (auto& context : contexts_) {
        context->stop();
    }
}

void HttpServer::Drain(std::chrono::milliseconds limit, std::function<void(const DrainReport&)> done) {
    // Moves to the main context, where the acceptor and the timers are used, so the caller may be
    // on any thread. Nothing happens until Run is running that context.
    asio::post(MainContext(), [this, limit, done = std::move(done)]() mutable {
        // Only the first call drains; a later one returns, and its `done` is never called.
        if (shared_->draining.exchange(true)) {
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        boost::system::error_code ignored;
        // Aborts the pending accept. The flag is already set, so an accept handler that was queued
        // before also stops.
        acceptor_.close(ignored);
        acceptPause_.cancel();
        DrainReport report;
        // Read before the connections are asked to close, so the report shows how many requests
        // were being answered when the drain began.
        report.busy = shared_->connections.Busy();
        report.connections = shared_->connections.CloseAllWhenIdle();
        WaitForDrain(started, limit, report, std::move(done));
    });
}

void HttpServer::WaitForDrain(std::chrono::steady_clock::time_point started, std::chrono::milliseconds limit,
                              DrainReport report, std::function<void(const DrainReport&)> done) {
    const auto now = std::chrono::steady_clock::now();
    const std::size_t open = shared_->connections.Size();
    // When the limit passes first, the rest is given up: with three connections still open,
    // leftOpen is 3 and Stop cuts them off. A limit of 0 looks just once.
    if (open == 0 || now - started >= limit) {
        report.leftOpen = open;
        report.answered = shared_->answeredWhileDraining.load();
        report.seconds = std::chrono::duration<double>(now - started).count();
        // Called on the main context before Stop, so it delays the end of Run for as long as it
        // takes.
        done(report);
        Stop();
        return;
    }
    // The sessions end on their own threads; a short poll keeps them free of a wake-up path.
    drainTimer_.expires_after(std::chrono::milliseconds(2));
    drainTimer_.async_wait(
        [this, started, limit, report, done = std::move(done)](boost::system::error_code error) mutable {
            if (!error) {
                WaitForDrain(started, limit, report, std::move(done));
            }
        });
}

// Returns at once; the second log line follows from the main context when the drain ends. Any
// signal other than SIGTERM is logged as SIGINT.
void DrainOnSignal(HttpServer& server, std::chrono::milliseconds limit, int signal) {
    ServiceLog().Info("draining", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
    server.Drain(limit, [](const DrainReport& report) {
        ServiceLog().Info("drained", {{"connections", report.connections},
                                      {"busy", report.busy},
                                      {"answered", report.answered},
                                      {"leftOpen", report.leftOpen},
                                      {"seconds", report.seconds}});
    });
}

}  // namespace sixdice::services
