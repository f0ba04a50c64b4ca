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
            if (holdings &&
                (!reported || holdings->players != reported->players ||
                 holdings->matches != reported->matches || holdings->claims != reported->claims)) {
                std::cout << "sixdice-server: holding " << holdings->players << " players and "
                          << holdings->matches << " matches (" << holdings->claims << " ids claimed)"
                          << std::endl;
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
    MatchStoreOptions storeOptions;
    MatchMakerOptions serviceOptions;
    serviceOptions.serverVersion = SIXDICE_VERSION;
    int claimSeconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(storeOptions.claimExpiry).count());
    double formingTimeoutSeconds = std::chrono::duration<double>(storeOptions.formingTimeout).count();
    std::vector<int> netcodeVersions(serviceOptions.netcodeVersions.begin(),
                                     serviceOptions.netcodeVersions.end());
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
    app.add_option("--claim-seconds", claimSeconds,
                   "an id stays bound to its secret this long after its last request (at least the expiry)")
        ->check(CLI::Range(1, 30 * 86400))
        ->capture_default_str();
    app.add_option("--forming-timeout-seconds", formingTimeoutSeconds,
                   "a full match not set up by both players within this time is dissolved")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    app.add_option("--netcode-versions", netcodeVersions, "the netcode versions served; others are refused")
        ->delimiter(',')
        ->check(CLI::Range(0, 1 << 30))
        ->capture_default_str();
    app.add_option("--max-records", storeOptions.maxRecords,
                   "player ids the memory store holds at most; new ones past it get 503 with Retry-After")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 32))
        ->capture_default_str();
    auto* checkInLimit =
        app.add_option("--check-ins-per-second-per-address", serviceOptions.checkInsPerSecondPerAddress,
                       "check-ins one source address may make a second, twice that in a burst (0: no limit; "
                       "loopback is limited only when this is given)")
            ->check(sixdice::FiniteRange(0.0, 1e9))
            ->capture_default_str();
    app.add_option("--failed-secret-checks-per-minute-per-id",
                   serviceOptions.failedSecretChecksPerMinutePerId,
                   "wrong secrets a minute for one player id before its requests get 429 (0: no limit)")
        ->check(sixdice::FiniteRange(0.0, 1e9))
        ->capture_default_str();
    auto* failuresPerAddress =
        app.add_option("--failed-secret-checks-per-minute-per-address",
                       serviceOptions.failedSecretChecksPerMinutePerAddress,
                       "wrong secrets a minute from one source address before its requests get 429 (0: no "
                       "limit; loopback is limited only when this is given)")
            ->check(sixdice::FiniteRange(0.0, 1e9))
            ->capture_default_str();
    app.add_option("--request-timeout-seconds", requestTimeoutSeconds,
                   "a request must arrive whole within this time; idle connections close after it")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    if (const auto exitCode = sixdice::ParseMainCommandLine(app, argc, argv)) {
        return *exitCode;
    }

    const auto endpoint = ParseListenAddress(listen);
    if (!endpoint) {
        std::cerr << "sixdice-server: --listen wants ADDR:PORT, got \"" << listen << "\"\n";
        return 2;
    }
    storeOptions.expiry = std::chrono::seconds(expireSeconds);
    storeOptions.claimExpiry = std::chrono::seconds(claimSeconds);
    storeOptions.formingTimeout = std::chrono::milliseconds(static_cast<long>(formingTimeoutSeconds * 1000));
    serviceOptions.netcodeVersions = {netcodeVersions.begin(), netcodeVersions.end()};
    serviceOptions.limitLoopback = checkInLimit->count() > 0 || failuresPerAddress->count() > 0;
    serviceOptions.fullRetryAfterSeconds = expireSeconds;
    std::unique_ptr<MatchStore> store;
    if (storeUri == "memory") {
        store = std::make_unique<MemoryMatchStore>(storeOptions);
    } else if (const auto redis = ParseRedisUri(storeUri)) {
        auto redisStore = std::make_unique<RedisMatchStore>(*redis, storeOptions);
        if (!redisStore->Reachable()) {
            return 1;
        }
        store = std::move(redisStore);
    } else {
        std::cerr << "sixdice-server: --store wants memory or redis://HOST:PORT, got \"" << storeUri
                  << "\"\n";
        return 2;
    }

    MatchMakerService service(*store, serviceOptions);
    HttpServerOptions options;
    options.endpoint = *endpoint;
    options.threads = threads;
    options.requestTimeout = std::chrono::milliseconds(static_cast<long>(requestTimeoutSeconds * 1000));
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
