/*
 * Listens on one address and spreads the accepted connections over several event loops. The
 * constructor binds and queues the first accept, but connections are served only once Run drives
 * the loops; each successful accept then starts a session and queues the next accept. Stop ends
 * the loops, which lets Run join its threads and return.
 */
#include "http/HttpServer.h"

#include "http/HttpSession.h"

#include <boost/asio/executor_work_guard.hpp>

#include <algorithm>
#include <iostream>

namespace sixdice::services {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::vector<std::unique_ptr<asio::io_context>> MakeContexts(int threads) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Zero or negative counts still give one context, which front() and the modulo in Accept rely
    // on.
    for (int i = 0; i < std::max(1, threads); ++i) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
    }
    return contexts;
}

}  // namespace

// Members are built in declaration order: contexts_ reads options_, and the acceptor and timer
// need the first context. They are destroyed in reverse, so both go before the context they use.
HttpServer::HttpServer(const Router& router, HttpServerOptions options)
    : router_(router),
      options_(std::move(options)),
      contexts_(MakeContexts(options_.threads)),
      acceptor_(*contexts_.front()),
      acceptPause_(*contexts_.front()) {
    acceptor_.open(options_.endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(options_.endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    Accept();
}

HttpServer::~HttpServer() {
    Stop();
}

tcp::endpoint HttpServer::LocalEndpoint() const {
    return acceptor_.local_endpoint();
}

void HttpServer::Accept() {
    // The new socket belongs to the target's loop, while the completion handler runs on the
    // acceptor's. Three contexts are used in the order 0, 1, 2, 0.
    asio::io_context& target = *contexts_[nextContext_];
    nextContext_ = (nextContext_ + 1) % contexts_.size();
    acceptor_.async_accept(target, [this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (error) {
            // Out of descriptors or memory: give the open connections time to finish instead of spinning.
            std::cerr << "sixdice: accept failed: " << error.message() << std::endl;
            acceptPause_.expires_after(std::chrono::milliseconds(100));
            acceptPause_.async_wait([this](boost::system::error_code waited) {
                if (!waited) {
                    Accept();
                }
            });
            return;
        }
        socket.set_option(tcp::no_delay(true), error);
        StartHttpSession(std::move(socket), router_, options_);
        Accept();
    });
}

void HttpServer::Run() {
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (std::size_t i = 1; i < contexts_.size(); ++i) {
        // Without a guard, run() would return at once on a context that has no connection yet. The
        // first context has the pending accept to keep it busy.
        guards.push_back(asio::make_work_guard(*contexts_[i]));
        threads.emplace_back([context = contexts_[i].get()] { context->run(); });
    }
    contexts_.front()->run();
    // The guards would keep the other loops running for good, so they must be stopped before the
    // joins.
    for (auto& context : contexts_) {
        context->stop();
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

void HttpServer::Stop() {
    for (auto& context : contexts_) {
        context->stop();
    }
}

}  // namespace sixdice::services
