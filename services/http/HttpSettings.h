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
};

void AddHttpSettings(CLI::App& app, HttpSettings& settings, int maxThreads);

// The server's options from the settings; nothing (and the reason on standard error) when --listen is not
// an address.
std::optional<HttpServerOptions> ServerOptions(const HttpSettings& settings, const FileLimit& files,
                                               const std::string& program);

}  // namespace sixdice::services
