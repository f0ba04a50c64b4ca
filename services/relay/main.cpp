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

#include "app/common/CommandLine.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <iostream>
#include <thread>

using namespace sixdice::services;

namespace {

// Handed to DisconnectAll on the ENet thread. main joins that thread, so time spent there delays
// the exit.
constexpr std::chrono::milliseconds kPeersGoodbyeWait{500};

}  // namespace

// Reads the settings, opens the ENet endpoint and then the HTTP one, and serves HTTP on this
// thread and ENet on a second one until told to stop. Returns 2 for addresses it cannot use, 1
// when an endpoint cannot be opened and 0 after an orderly stop.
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
    // The options below are bound to these variables by reference, and capture_default_str reads
    // them at that moment, so the values set here are the defaults the help shows.
    std::string enetListen = "127.0.0.1:7780";
    std::string publicAddress;
    double idleSeconds = 30;
    double tokenWaitSeconds = 5;
    std::int64_t bytesPerSecond = 256 * 1024;
    std::size_t maxMatches = 10000;
    std::size_t maxPeers = 4000;
    app.add_option("--enet-listen", enetListen, "IPv4ADDR:PORT of the ENet endpoint (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--public-address", publicAddress,
                   "the ENet host name the API hands out (default: the ENet listen address)");
    app.add_option("--idle-seconds", idleSeconds, "a match nobody is connected to expires after this")
        ->check(sixdice::FiniteRange(0.05, 86400.0))
        ->capture_default_str();
    app.add_option("--peer-bytes-per-second", bytesPerSecond, "a peer sending more than this is cut off")
        ->check(CLI::Range(std::int64_t{1024}, std::int64_t{1} << 40))
        ->capture_default_str();
    app.add_option("--max-matches", maxMatches, "matches held at most")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    // An ENet host can hold no more than 4095 peers.
    app.add_option("--max-peers", maxPeers, "ENet connections at most")
        ->check(CLI::Range(2, 4095))
        ->capture_default_str();
    app.add_option("--token-wait-seconds", tokenWaitSeconds,
                   "a connected peer that sends no token this long is dropped")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    AddSettingSources(app, "SIXDICE_RELAY");
    // The test is whether there is an exit code, not what it is: a code of 0 ends the program too.
    if (const auto exitCode = ParseSettings(app, "SIXDICE_RELAY", argc, argv)) {
        return *exitCode;
    }

    const FileLimit files = RaiseFileLimit();
    const auto httpOptions = ServerOptions(http, files, "sixdice-relay");
    const auto enetEndpoint = ParseListenAddress(enetListen);
    if (!httpOptions || !enetEndpoint || !enetEndpoint->address().is_v4()) {
        std::cerr << "sixdice-relay: --listen wants ADDR:PORT and --enet-listen IPv4ADDR:PORT\n";
        return 2;
    }
    LogFileLimit(files, *httpOptions);

    // Seconds become whole milliseconds, 30 giving 30000 and the least allowed, 0.05, giving 50.
    // FiniteRange has already refused nan, which has no defined conversion to an integer. The
    // registry is declared before the relay, the API and the server that work with it, so it is
    // destroyed after them.
    RelayRegistry registry(static_cast<std::int64_t>(idleSeconds * 1000), maxMatches);
    EnetRelayOptions enetOptions;
    enetOptions.host = enetEndpoint->address().to_string();
    enetOptions.port = enetEndpoint->port();
    enetOptions.maxPeers = maxPeers;
    enetOptions.bytesPerSecond = bytesPerSecond;
    enetOptions.tokenWaitMs = static_cast<std::int64_t>(tokenWaitSeconds * 1000);
    std::unique_ptr<EnetRelay> relay;
    try {
        relay = std::make_unique<EnetRelay>(registry, enetOptions);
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

    MetricsRegistry metrics;
    RelayStats().Register(metrics, registry);
    // The port is asked of the running relay rather than taken from the options, where it may be 0
    // for any free port. The relay therefore has to be created first.
    RelayApi api(registry, publicAddress, relay->Port());
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(api.Routes(), *httpOptions, metrics);
    } catch (const boost::system::system_error& error) {
        ServiceLog().Error("start_failed",
                           {{"reason", "cannot listen on " + http.listen + ": " + error.what()}});
        return 1;
    }

    // Written by the signal callback and by main, read on the ENet thread, hence atomic.
    std::atomic<bool> stop{false};
    const auto drainLimit = http.DrainLimit();
    signals.OnFirst([&](int signal) {
        // Set before the drain, so the ENet side can wind down while HTTP requests are still being
        // finished.
        stop = true;
        DrainOnSignal(*server, drainLimit, signal);
    });
    // The goodbyes are sent from the thread that ran the relay, since an ENet host must not be
    // used from two threads at once.
    std::thread enetThread([&] {
        relay->Run(stop);
        const std::size_t told = relay->DisconnectAll(kPeersGoodbyeWait);
        ServiceLog().Info("peers_disconnected", {{"peers", told}, {"matches", registry.Size()}});
    });

    const auto local = server->LocalEndpoint();
    ServiceLog().Info("listening",
                      {{"http", local.address().to_string() + ':' + std::to_string(local.port())},
                       {"enet", enetOptions.host + ':' + std::to_string(relay->Port())},
                       {"publicAddress", publicAddress}});
    server->Run();
    // Set again in case Run returned without a signal; the ENet thread would otherwise not be told
    // to stop, and the join could wait for ever.
    stop = true;
    enetThread.join();
    ServiceLog().Info("stopped");
    return 0;
}
