// sixdice-relay: carries games between devices that cannot reach each other.
#include "http/HttpServer.h"
#include "http/HttpSettings.h"
#include "http/ListenAddress.h"
#include "ops/EventLog.h"
#include "ops/FileLimit.h"
#include "ops/Metrics.h"
#include "ops/SettingSources.h"
#include "ops/TerminationSignals.h"
#include "relay/EnetRelay.h"
#include "relay/RelayApi.h"
#include "relay/RelayEvents.h"
#include "relay/RelayRegistry.h"
#include "relay/Switchboard.h"
#include "relay/WebSocketRelay.h"

#include "app/common/CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <thread>

using namespace sixdice::services;

namespace {

constexpr std::chrono::milliseconds kPeersGoodbyeWait{500};

}  // namespace

int main(int argc, char** argv) {
    TerminationSignals signals;
    NameServiceLog("sixdice-relay");
    CLI::App app{
        "Six Dice relay. Every setting is also read from the environment (SIXDICE_RELAY_ and the "
        "flag's name, e.g. SIXDICE_RELAY_LISTEN) and from a --config file",
        "sixdice-relay"};
    HttpSettings http;
    http.listen = "127.0.0.1:8090";
    http.threads = 2;
    AddHttpSettings(app, http, 64);
    std::string enetListen = "127.0.0.1:7780";
    std::string publicAddress;
    double idleSeconds = 30;
    double tokenWaitSeconds = 5;
    std::int64_t bytesPerSecond = 256 * 1024;
    std::size_t maxMatches = 0;
    std::size_t maxPeers = 4000;
    std::string websocketListen;
    std::string websocketPublicUrl;
    std::size_t maxWebSocketPeers = 4000;
    std::size_t maxMessageBytes = 1 << 20;
    std::vector<std::string> allowedOrigins;
    std::size_t matchesPerAddress = 64;
    double createBurst = 20;
    double createsPerSecond = 1;
    app.add_option("--enet-listen", enetListen, "IPv4ADDR:PORT of the ENet endpoint (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--public-address", publicAddress,
                   "the host name the API hands out for both ways in (default: the ENet listen address)");
    app.add_option("--websocket-listen", websocketListen,
                   "ADDR:PORT of the WebSocket way in (port 0: any free port; default: none)");
    app.add_option("--websocket-public-url", websocketPublicUrl,
                   "the ws:// or wss:// address the API hands out, e.g. behind a TLS proxy (default: "
                   "ws://PUBLIC-ADDRESS:PORT/)");
    app.add_option("--max-websocket-peers", maxWebSocketPeers, "WebSocket connections at most")
        ->check(CLI::Range(std::size_t{2}, std::size_t{1000000}))
        ->capture_default_str();
    app.add_option("--max-message-bytes", maxMessageBytes, "a larger game message closes its peer")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{64} << 20))
        ->capture_default_str();
    app.add_option(
        "--allow-origin", allowedOrigins,
        "a web page origin (https://host[:port]) that may call the API and connect over WebSocket; "
        "repeat for more (default: none)");
    app.add_option("--matches-per-address", matchesPerAddress, "matches one address may hold at once")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--create-burst", createBurst, "match creates one address may make at once")
        ->check(sixdice::FiniteRange(1.0, 1e6))
        ->capture_default_str();
    app.add_option("--creates-per-second", createsPerSecond,
                   "match creates per address and second after the burst")
        ->check(sixdice::FiniteRange(0.001, 1000.0))
        ->capture_default_str();
    app.add_option("--idle-seconds", idleSeconds, "a match nobody is connected to expires after this")
        ->check(sixdice::FiniteRange(0.05, 86400.0))
        ->capture_default_str();
    app.add_option("--peer-bytes-per-second", bytesPerSecond, "a peer sending more than this is cut off")
        ->check(CLI::Range(std::int64_t{1024}, std::int64_t{1} << 40))
        ->capture_default_str();
    app.add_option("--max-matches", maxMatches,
                   "matches held at most, no more than the peers can seat (default: that many)")
        ->check(CLI::PositiveNumber);
    app.add_option("--max-peers", maxPeers, "ENet connections at most")
        ->check(CLI::Range(std::size_t{2}, std::size_t{4079}))
        ->capture_default_str();
    app.add_option("--token-wait-seconds", tokenWaitSeconds,
                   "a connected peer that sends no token this long is dropped")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    AddSettingSources(app, "SIXDICE_RELAY");
    if (const auto exitCode = ParseSettings(app, "SIXDICE_RELAY", argc, argv)) {
        return *exitCode;
    }

    const FileLimit files = RaiseFileLimit();
    auto httpOptions = ServerOptions(http, files, "sixdice-relay");
    const auto enetEndpoint = ParseListenAddress(enetListen);
    if (!httpOptions || !enetEndpoint || !enetEndpoint->address().is_v4()) {
        std::cerr << "sixdice-relay: --listen wants ADDR:PORT and --enet-listen IPv4ADDR:PORT\n";
        return 2;
    }
    LogFileLimit(files, *httpOptions);
    httpOptions->allowedOrigins = allowedOrigins;

    // Every match needs its two seats: matches beyond what the connections can seat would be made, listed
    // and joined, and then find no way in.
    const std::size_t seats = maxPeers + (websocketListen.empty() ? 0 : maxWebSocketPeers);
    if (maxMatches == 0) {
        maxMatches = seats / 2;
    } else if (maxMatches > seats / 2) {
        std::cerr << "sixdice-relay: --max-matches " << maxMatches << " is more than --max-peers"
                  << (websocketListen.empty() ? "" : " and --max-websocket-peers") << " can seat ("
                  << seats / 2 << ")\n";
        return 2;
    }
    RelayLimits limits;
    limits.maxMatches = maxMatches;
    limits.matchesPerAddress = matchesPerAddress;
    limits.createBurst = createBurst;
    limits.createEveryMs = static_cast<std::int64_t>(1000.0 / createsPerSecond);
    RelayRegistry registry(static_cast<std::int64_t>(idleSeconds * 1000), limits);
    boost::asio::io_context relayContext(1);
    SwitchboardOptions boardOptions;
    boardOptions.bytesPerSecond = bytesPerSecond;
    boardOptions.tokenWaitMs = static_cast<std::int64_t>(tokenWaitSeconds * 1000);
    Switchboard board(registry, boardOptions);
    EnetRelayOptions enetOptions;
    enetOptions.host = enetEndpoint->address().to_string();
    enetOptions.port = enetEndpoint->port();
    enetOptions.maxPeers = maxPeers;
    enetOptions.maxMessageBytes = maxMessageBytes;
    std::unique_ptr<EnetRelay> relay;
    try {
        relay = std::make_unique<EnetRelay>(relayContext, board, enetOptions);
    } catch (const std::runtime_error& error) {
        ServiceLog().Error("start_failed", {{"reason", error.what()}});
        return 1;
    }
    if (publicAddress.empty()) {
        publicAddress = enetOptions.host;
    }
    if (publicAddress == "0.0.0.0") {
        std::cerr
            << "sixdice-relay: listening on every address: give --public-address, the name devices reach "
               "the relay by\n";
        return 2;
    }
    std::unique_ptr<WebSocketRelay> websocket;
    if (!websocketListen.empty()) {
        const auto endpoint = ParseListenAddress(websocketListen);
        if (!endpoint) {
            std::cerr << "sixdice-relay: --websocket-listen wants ADDR:PORT\n";
            return 2;
        }
        WebSocketRelayOptions websocketOptions;
        websocketOptions.endpoint = *endpoint;
        websocketOptions.maxPeers = maxWebSocketPeers;
        websocketOptions.maxMessageBytes = maxMessageBytes;
        websocketOptions.allowedOrigins = allowedOrigins;
        try {
            websocket = std::make_unique<WebSocketRelay>(relayContext, board, websocketOptions);
        } catch (const boost::system::system_error& error) {
            ServiceLog().Error("start_failed",
                               {{"reason", "cannot listen on " + websocketListen + ": " + error.what()}});
            return 1;
        }
        if (websocketPublicUrl.empty()) {
            const bool v6 = publicAddress.find(':') != std::string::npos;
            websocketPublicUrl = "ws://" + (v6 ? '[' + publicAddress + ']' : publicAddress) + ':' +
                                 std::to_string(websocket->LocalEndpoint().port()) + '/';
        }
    } else if (!websocketPublicUrl.empty()) {
        std::cerr << "sixdice-relay: --websocket-public-url needs --websocket-listen\n";
        return 2;
    }

    MetricsRegistry metrics;
    RelayStats().Register(metrics, registry);
    RelayApi api(registry, RelayWaysIn{publicAddress, relay->Port(), websocketPublicUrl});
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(api.Routes(), *httpOptions, metrics);
    } catch (const boost::system::system_error& error) {
        ServiceLog().Error("start_failed",
                           {{"reason", "cannot listen on " + http.listen + ": " + error.what()}});
        return 1;
    }

    const auto drainLimit = http.DrainLimit();
    signals.OnFirst([&](int signal) {
        relayContext.stop();
        DrainOnSignal(*server, drainLimit, signal);
    });
    std::thread relayThread([&] {
        relayContext.run();
        const std::size_t told = relay->DisconnectAll(kPeersGoodbyeWait);
        ServiceLog().Info("peers_disconnected", {{"peers", told}, {"matches", registry.Size()}});
    });

    const auto local = server->LocalEndpoint();
    ServiceLog().Info("listening",
                      {{"http", local.address().to_string() + ':' + std::to_string(local.port())},
                       {"enet", enetOptions.host + ':' + std::to_string(relay->Port())},
                       {"websocket", websocket ? websocket->LocalEndpoint().address().to_string() + ':' +
                                                     std::to_string(websocket->LocalEndpoint().port())
                                               : std::string()},
                       {"publicAddress", publicAddress}});
    server->Run();
    relayContext.stop();
    relayThread.join();
    ServiceLog().Info("stopped");
    return 0;
}
