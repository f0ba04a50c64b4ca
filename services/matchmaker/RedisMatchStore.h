#pragma once

#include "matchmaker/MatchStore.h"
#include "ops/EventLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct redisContext;
struct redisReply;

namespace sixdice::services {

struct RedisAddress {
    std::string host;
    int port = 6379;
    std::string password;  // sent with AUTH when not empty; never logged
    int database = 0;
};

// "redis://[:PASSWORD@]HOST[:PORT][/DB]" (a managed Redis wants the password); nothing when it is not one.
std::optional<RedisAddress> ParseRedisUri(std::string_view uri);

// Players and matches in Redis, so that several services behind one address pair across instances. Every
// operation is one Lua script, run atomically by Redis on Redis's own clock; records expire by Redis TTL.
// Requests are pipelined on a few connections of the store's own threads, so that no HTTP thread waits
// for Redis. A lost connection is made again with back-off; an operation Redis has not answered within the
// timeout (or that waited that long for its turn) is answered Unavailable. Each carries a deadline that the
// script checks: a request the server has given up on (and answered 503) does nothing when a stalled Redis
// gets to it later. The deadline is read from this machine's clock and checked against Redis's, so the two
// must agree to well within the deadline.
class RedisMatchStore final : public MatchStore {
public:
    RedisMatchStore(RedisAddress address, MatchStoreOptions options,
                    std::string keyPrefix = "sixdice:", int connections = 2,
                    std::chrono::milliseconds timeout = std::chrono::seconds(2));
    ~RedisMatchStore() override;

    // Connects once, to report a wrong address at start-up rather than on the first request.
    bool Reachable();

    void CheckIn(const PlayerCredentials& player, int netcodeVersion, Done<StoreReply> done) override;
    void FlagReady(const PlayerCredentials& player, Done<StoreReply> done) override;
    void Leave(const PlayerCredentials& player, Done<StoreOutcome> done) override;
    void Status(Done<StoreStatus> done) override;
    // Redis expires records by itself.
    void Sweep() override {}
    std::optional<StoreHoldings> Holdings() override;

private:
    struct Connection;
    struct ReplyDeleter {
        void operator()(redisReply* reply) const;
    };
    using Reply = std::unique_ptr<redisReply, ReplyDeleter>;
    // A script run: its arguments after the common ones, and who takes the reply (null: Redis failed).
    struct Job {
        std::vector<std::string> arguments;
        std::function<void(Reply)> done;
        std::int64_t deadlineMs = 0;  // wall clock
    };

    std::unique_ptr<Connection> Connect();
    // Logs in and picks the database, as the address asks.
    bool Prepare(Connection& connection);
    void Run(std::vector<std::string> arguments, std::function<void(Reply)> done);
    void Pipeline(std::unique_ptr<Connection> connection);
    void RunBatch(std::unique_ptr<Connection>& connection, std::vector<Job>& batch);
    // offeredSecret: the secret the script was offered for an id it did not know.
    static StoreReply MatchReply(const Reply& reply, const std::string& offeredSecret);

    const RedisAddress address_;
    const std::string expiryMs_;
    const std::string claimMs_;
    const std::string formingMs_;
    const std::string prefix_;
    const std::chrono::milliseconds timeout_;
    // Given up on this long after reaching the store: well within the timeout, after which a reply that was
    // sent is no longer waited for.
    const std::int64_t deadlineMs_;
    LogThrottle connectFailures_;
    std::atomic<std::chrono::steady_clock::rep> lastConnected_{0};
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> pipelines_;
};

}  // namespace sixdice::services
