/*
 * Turns command-line flags into the options an HttpServer is built from. AddHttpSettings ties each
 * flag to a field of HttpSettings, the CLI11 parse fills the fields, and ServerOptions then
 * converts them and works out the connection cap, so it must be called after the parse.
 * LogFileLimit reports the caps from the finished options.
 */
#include "http/HttpSettings.h"

#include "http/ListenAddress.h"
#include "ops/EventLog.h"

#include "app/common/CommandLine.h"

#include <iostream>

namespace sixdice::services {

namespace {

// Descriptors kept back from the connection cap: the store's connections, the log, the ENet socket.
constexpr std::uint64_t kReservedDescriptors = 64;

}  // namespace

// The options hold references to the fields, so settings must outlive the parse.
// capture_default_str records a field's value at this moment for the help text: a service that
// wants another default sets it before calling.
void AddHttpSettings(CLI::App& app, HttpSettings& settings, int maxThreads) {
    app.add_option("--listen", settings.listen, "ADDR:PORT to serve HTTP on (port 0: any free port)")
        ->capture_default_str();
    app.add_option("--threads", settings.threads, "threads serving HTTP")
        ->check(CLI::Range(1, maxThreads))
        ->capture_default_str();
    app.add_option("--request-timeout-seconds", settings.requestTimeoutSeconds,
                   "a request must arrive whole within this time; idle connections close after it")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    app.add_option("--drain-seconds", settings.drainSeconds,
                   "on SIGTERM, how long requests in flight may take before the process exits anyway")
        ->check(sixdice::FiniteRange(0.0, 3600.0))
        ->capture_default_str();
    app.add_option("--max-connections", settings.maxConnections,
                   "HTTP connections held at most; the idlest is closed for a new one (0: the descriptor "
                   "limit less a reserve)")
        ->capture_default_str();
    app.add_option("--max-connections-per-address", settings.maxConnectionsPerAddress,
                   "HTTP connections one client address holds at most; its idlest is closed for a new one "
                   "(0: no cap; behind a proxy every client has the proxy's address)")
        ->capture_default_str();
}

std::optional<HttpServerOptions> ServerOptions(const HttpSettings& settings, const FileLimit& files,
                                               const std::string& program) {
    const auto endpoint = ParseListenAddress(settings.listen);
    if (!endpoint) {
        std::cerr << program << ": --listen wants ADDR:PORT, got \"" << settings.listen << "\"\n";
        return std::nullopt;
    }
    HttpServerOptions options;
    options.endpoint = *endpoint;
    options.threads = settings.threads;
    // Cuts off fractions of a millisecond; the smallest value the flag accepts, 0.05, still gives
    // 50 ms and not 0.
    options.requestTimeout =
        std::chrono::milliseconds(static_cast<std::int64_t>(settings.requestTimeoutSeconds * 1000));
    options.maxConnections = settings.maxConnections;
    // A soft limit of 1024 gives 1024 - 64 = 960. At 128 or less the reserve would take half or
    // more, so half is used instead: 100 gives 50. With a limit of 0 the cap stays 0, which means
    // none.
    if (options.maxConnections == 0 && files.soft > 0) {
        options.maxConnections = static_cast<std::size_t>(
            files.soft > 2 * kReservedDescriptors ? files.soft - kReservedDescriptors : files.soft / 2);
    }
    options.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
    return options;
}

void LogFileLimit(const FileLimit& files, const HttpServerOptions& options) {
    ServiceLog().Info("fd_limit", {{"before", files.before},
                                   {"soft", files.soft},
                                   {"hard", files.hard},
                                   {"maxConnections", options.maxConnections},
                                   {"maxConnectionsPerAddress", options.maxConnectionsPerAddress}});
}

}  // namespace sixdice::services
