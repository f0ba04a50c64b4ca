// sixdice-server: the match-maker web service.
#include "http/HttpServer.h"
#include "http/ListenAddress.h"
#include "matchmaker/MatchMakerService.h"
#include "matchmaker/MemoryMatchStore.h"
#include "matchmaker/RedisMatchStore.h"

#include "app/common/CommandLine.h"

#include <CLI/CLI.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <iostream>
#include <memory>
#include <thread>

using namespace sixdice::services;

namespace {

// Forgets expired records every second; the memory store also reports what it holds when that changes.
void SweepEverySecond(boost::asio::steady_timer& timer, MatchStore& store, bool report,
                      std::optional<StoreHoldings>& reported) {
    timer.expires_after(std::chrono::seconds(1));
    timer.async_wait([&timer, &store, report, &reported](boost::system::error_code error) {
        if (error) {
            return;
        }
        store.Sweep();
        if (report) {
            const auto holdings = store.Holdings();
            if (holdings && (!reported || holdings->players != reported->players ||
                             holdings->matches != reported->matches)) {
                std::cout << "sixdice-server: holding " << holdings->players << " players and "
                          << holdings->matches << " matches" << std::endl;
                reported = holdings;
            }
        }
        SweepEverySecond(timer, store, report, reported);
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Six Dice match-maker web service", "sixdice-server"};
    std::string listen = "127.0.0.1:8080";
    std::string storeUri = "memory";
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int expireSeconds = 10;
    double requestTimeoutSeconds = 10;
    std::vector<std::string> allowedOrigins;
    app.add_option("--listen", listen, "ADDR:PORT to serve HTTP on (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--threads", threads, "threads serving requests")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--store", storeUri, "memory, or redis://HOST:PORT to share players with other instances")
        ->capture_default_str();
    app.add_option("--expire-seconds", expireSeconds, "a player silent this long loses its seat")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    app.add_option("--request-timeout-seconds", requestTimeoutSeconds,
                   "a request must arrive whole within this time; idle connections close after it")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    app.add_option("--allow-origin", allowedOrigins,
                   "a web page origin (https://host[:port]) that may call the service from a browser; repeat "
                   "for more (default: none)");
    if (const auto exitCode = sixdice::ParseMainCommandLine(app, argc, argv)) {
        return *exitCode;
    }

    const auto endpoint = ParseListenAddress(listen);
    if (!endpoint) {
        std::cerr << "sixdice-server: --listen wants ADDR:PORT, got \"" << listen << "\"\n";
        return 2;
    }
    const std::chrono::milliseconds expiry = std::chrono::seconds(expireSeconds);
    std::unique_ptr<MatchStore> store;
    if (storeUri == "memory") {
        store = std::make_unique<MemoryMatchStore>(expiry);
    } else if (const auto redis = ParseRedisUri(storeUri)) {
        auto redisStore = std::make_unique<RedisMatchStore>(*redis, expiry);
        if (!redisStore->Reachable()) {
            return 1;
        }
        store = std::move(redisStore);
    } else {
        std::cerr << "sixdice-server: --store wants memory or redis://HOST:PORT, got \"" << storeUri
                  << "\"\n";
        return 2;
    }

    MatchMakerService service(*store, SIXDICE_VERSION);
    HttpServerOptions options;
    options.endpoint = *endpoint;
    options.threads = threads;
    options.requestTimeout = std::chrono::milliseconds(static_cast<long>(requestTimeoutSeconds * 1000));
    options.allowedOrigins = allowedOrigins;
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(service.Routes(), options);
    } catch (const boost::system::system_error& error) {
        std::cerr << "sixdice-server: cannot listen on " << listen << ": " << error.what() << '\n';
        return 1;
    }

    boost::asio::signal_set signals(server->MainContext(), SIGINT, SIGTERM);
    signals.async_wait([&server](boost::system::error_code, int) { server->Stop(); });
    boost::asio::steady_timer sweep(server->MainContext());
    std::optional<StoreHoldings> reported;
    SweepEverySecond(sweep, *store, storeUri == "memory", reported);

    const auto local = server->LocalEndpoint();
    std::cout << "sixdice-server: listening on " << local.address().to_string() << ':' << local.port()
              << " with " << threads << " threads, store " << (storeUri == "memory" ? "memory" : storeUri)
              << std::endl;
    server->Run();
    // The store's own threads may still answer requests: they end while the connections can still take it.
    store.reset();
    std::cout << "sixdice-server: stopped" << std::endl;
    return 0;
}
