#pragma once

#include "http/HttpServer.h"
#include "ops/FileLimit.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace sixdice::services {

// The settings every HTTP service of ours takes.
struct HttpSettings {
    std::string listen;
    int threads = 1;
    double requestTimeoutSeconds = 10;
    double drainSeconds = 10;
    std::size_t maxConnections = 0;  // 0: what the descriptor limit allows, less a reserve
    std::size_t maxConnectionsPerAddress = 1024;

    std::chrono::milliseconds DrainLimit() const {
        return std::chrono::milliseconds(static_cast<std::int64_t>(drainSeconds * 1000));
    }
};

void AddHttpSettings(CLI::App& app, HttpSettings& settings, int maxThreads);

// The server's options from the settings; nothing (and the reason on standard error) when --listen is not
// an address.
std::optional<HttpServerOptions> ServerOptions(const HttpSettings& settings, const FileLimit& files,
                                               const std::string& program);

// Logs the descriptor limit the process got and the connection caps it leads to.
void LogFileLimit(const FileLimit& files, const HttpServerOptions& options);

}  // namespace sixdice::services
