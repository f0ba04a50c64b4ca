#pragma once

#include "services/HttpClient.h"
#include "services/ServiceProcess.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sixdice::testing {

enum class StoreKind { Memory, Redis };

// One sixdice-server (and the redis-server behind it when asked), started and stopped by the test.
class MatchMakerServer {
public:
    MatchMakerServer(StoreKind store, std::vector<std::string> extraArguments = {},
                     const RedisProcess* sharedRedis = nullptr);

    bool Up() const { return port_ > 0; }
    int Port() const { return port_; }
    ServiceProcess& Process() { return *process_; }

private:
    std::unique_ptr<RedisProcess> ownRedis_;
    std::unique_ptr<ServiceProcess> process_;
    int port_ = 0;
};

// A player as the game's client speaks for it: it keeps the secret from its first check-in.
class TestPlayer {
public:
    TestPlayer(HttpClient& http, std::string id, int netcodeVersion = 1)
        : http_(http), id_(std::move(id)), version_(netcodeVersion) {}

    const std::string& Id() const { return id_; }
    const std::string& Secret() const { return secret_; }
    HttpClient& Http() { return http_; }
    void UseConnection(HttpClient& http) { http_ = http; }

    HttpResult CheckIn();
    HttpResult FlagReady();
    HttpResult Leave();
    // The body of a 200 reply as JSON (null otherwise).
    static nlohmann::json Json(const HttpResult& result);

private:
    std::string Body(bool withVersion) const;

    std::reference_wrapper<HttpClient> http_;
    std::string id_;
    int version_;
    std::string secret_;
};

}  // namespace sixdice::testing
