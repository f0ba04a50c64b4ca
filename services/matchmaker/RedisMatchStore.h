#pragma once

#include "matchmaker/MatchStore.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace sixdice::services {

struct RedisAddress {
    std::string host;
    int port = 6379;
};

// "redis://HOST:PORT" (the port may be left out); nothing when it is not one.
std::optional<RedisAddress> ParseRedisUri(std::string_view uri);

// Players and matches in Redis, so that several services behind one address pair across instances. Every
// operation is one Lua script, run atomically by Redis on Redis's own clock; records expire by Redis TTL.
class RedisMatchStore final : public MatchStore {
public:
    RedisMatchStore(RedisAddress address, std::chrono::milliseconds expiry,
                    std::string keyPrefix = "sixdice:");
    ~RedisMatchStore() override;

    // Connects once, to report a wrong address at start-up rather than on the first request.
    bool Reachable();

    StoreReply CheckIn(const PlayerCredentials& player, int netcodeVersion) override;
    StoreReply FlagReady(const PlayerCredentials& player) override;
    StoreOutcome Leave(const PlayerCredentials& player) override;
    StoreStatus Status() override;
    void Sweep() override {}
    std::optional<StoreHoldings> Holdings() override;

private:
    struct Connection;
    struct ReplyDeleter {
        void operator()(redisReply* reply) const;
    };
    using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

    std::unique_ptr<Connection> Acquire();
    void Release(std::unique_ptr<Connection> connection);
    // Runs the script with these arguments after the common ones; nothing when Redis could not be reached.
    Reply Run(const std::vector<std::string>& arguments);
    // offeredSecret: the secret the script was offered for an id it did not know.
    static StoreReply MatchReply(const Reply& reply, const std::string& offeredSecret);

    const RedisAddress address_;
    const std::int64_t expiryMs_;
    const std::string prefix_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> pool_;
};

}  // namespace sixdice::services
