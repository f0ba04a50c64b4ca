#include "matchmaker/RedisMatchStore.h"

#include "http/Secrets.h"
#include "matchmaker/MatchIds.h"
#include "matchmaker/MatchScript.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <iostream>

namespace sixdice::services {

namespace {

constexpr timeval kTimeout{2, 0};

std::string_view Element(const redisReply* reply, std::size_t index) {
    if (reply->type != REDIS_REPLY_ARRAY || index >= reply->elements ||
        reply->element[index]->type != REDIS_REPLY_STRING) {
        return {};
    }
    return {reply->element[index]->str, reply->element[index]->len};
}

std::int64_t Number(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUri(std::string_view uri) {
    constexpr std::string_view kScheme = "redis://";
    if (!uri.starts_with(kScheme)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(kScheme.size());
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    RedisAddress address;
    const std::size_t colon = rest.rfind(':');
    address.host = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view port = rest.substr(colon + 1);
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
        if (port.empty() || error != std::errc{} || end != port.data() + port.size() || address.port < 1 ||
            address.port > 65535) {
            return std::nullopt;
        }
    }
    if (address.host.empty() || address.host.find_first_of("/@?#") != std::string::npos) {
        return std::nullopt;
    }
    return address;
}

struct RedisMatchStore::Connection {
    redisContext* context = nullptr;
    std::string scriptSha;
    ~Connection() {
        if (context != nullptr) {
            redisFree(context);
        }
    }
};

void RedisMatchStore::ReplyDeleter::operator()(redisReply* reply) const {
    freeReplyObject(reply);
}

RedisMatchStore::RedisMatchStore(RedisAddress address, std::chrono::milliseconds expiry,
                                 std::string keyPrefix)
    : address_(std::move(address)), expiryMs_(expiry.count()), prefix_(std::move(keyPrefix)) {}

RedisMatchStore::~RedisMatchStore() = default;

std::unique_ptr<RedisMatchStore::Connection> RedisMatchStore::Acquire() {
    {
        std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            auto connection = std::move(pool_.back());
            pool_.pop_back();
            return connection;
        }
    }
    auto connection = std::make_unique<Connection>();
    connection->context = redisConnectWithTimeout(address_.host.c_str(), address_.port, kTimeout);
    if (connection->context == nullptr || connection->context->err != 0) {
        std::cerr << "sixdice-server: cannot reach Redis at " << address_.host << ':' << address_.port << ": "
                  << (connection->context != nullptr ? connection->context->errstr : "out of memory") << '\n';
        return nullptr;
    }
    redisSetTimeout(connection->context, kTimeout);
    Reply loaded(static_cast<redisReply*>(redisCommand(connection->context, "SCRIPT LOAD %s", kMatchScript)));
    if (!loaded || loaded->type != REDIS_REPLY_STRING) {
        std::cerr << "sixdice-server: Redis refused the match script: "
                  << (loaded && loaded->type == REDIS_REPLY_ERROR ? loaded->str : connection->context->errstr)
                  << '\n';
        return nullptr;
    }
    connection->scriptSha.assign(loaded->str, loaded->len);
    return connection;
}

void RedisMatchStore::Release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(poolMutex_);
    pool_.push_back(std::move(connection));
}

bool RedisMatchStore::Reachable() {
    auto connection = Acquire();
    if (!connection) {
        return false;
    }
    Release(std::move(connection));
    return true;
}

RedisMatchStore::Reply RedisMatchStore::Run(const std::vector<std::string>& arguments) {
    auto connection = Acquire();
    if (!connection) {
        return nullptr;
    }
    std::vector<std::string> words = {"EVALSHA", connection->scriptSha, "0", prefix_,
                                      std::to_string(expiryMs_)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& word : words) {
        argv.push_back(word.data());
        lengths.push_back(word.size());
    }
    Reply reply(static_cast<redisReply*>(
        redisCommandArgv(connection->context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
    if (!reply) {
        std::cerr << "sixdice-server: lost Redis: " << connection->context->errstr << '\n';
        return nullptr;  // the broken connection is dropped, not pooled
    }
    if (reply->type == REDIS_REPLY_ERROR) {
        std::cerr << "sixdice-server: Redis error: " << std::string_view(reply->str, reply->len) << '\n';
        return nullptr;  // a flushed script cache or a Redis restart: the next connection loads it again
    }
    Release(std::move(connection));
    return reply;
}

StoreReply RedisMatchStore::MatchReply(const Reply& reply, const std::string& offeredSecret) {
    StoreReply result;
    if (!reply) {
        result.outcome = StoreOutcome::Unavailable;
        return result;
    }
    const std::string_view outcome = Element(reply.get(), 0);
    if (outcome == "forbidden") {
        result.outcome = StoreOutcome::Forbidden;
        return result;
    }
    if (outcome != "ok" || reply->elements < 12) {
        result.outcome = StoreOutcome::NotInMatch;
        return result;
    }
    MatchView& match = result.match;
    match.id = Element(reply.get(), 2);
    match.server = {std::string(Element(reply.get(), 3)), Number(Element(reply.get(), 4))};
    match.client = {std::string(Element(reply.get(), 5)), Number(Element(reply.get(), 6))};
    match.netcodeVersion = static_cast<int>(Number(Element(reply.get(), 7)));
    match.serverReady = Element(reply.get(), 8) == "1";
    match.clientReady = Element(reply.get(), 9) == "1";
    match.status = static_cast<MatchStatus>(Number(Element(reply.get(), 10)));
    match.matchSecret = Element(reply.get(), 11);
    if (Element(reply.get(), 1) == "1") {
        result.newPlayerSecret = offeredSecret;
    }
    return result;
}

StoreReply RedisMatchStore::CheckIn(const PlayerCredentials& player, int netcodeVersion) {
    const std::string secret = RandomHex(16);
    StoreReply reply =
        MatchReply(Run({"checkin", player.playerId, SecretDigest(player.secret), SecretDigest(secret),
                        NewMatchId(), NewMatchId(), std::to_string(netcodeVersion), ""}),
                   secret);
    if (reply.outcome == StoreOutcome::Ok && reply.match.id.empty()) {
        reply.outcome = StoreOutcome::Unavailable;
    }
    return reply;
}

StoreReply RedisMatchStore::FlagReady(const PlayerCredentials& player) {
    return MatchReply(Run({"ready", player.playerId, SecretDigest(player.secret), "", NewMatchId(),
                           NewMatchId(), "", RandomHex(16)}),
                      {});
}

StoreOutcome RedisMatchStore::Leave(const PlayerCredentials& player) {
    const Reply reply =
        Run({"leave", player.playerId, SecretDigest(player.secret), "", NewMatchId(), NewMatchId(), "", ""});
    if (!reply) {
        return StoreOutcome::Unavailable;
    }
    return Element(reply.get(), 0) == "forbidden" ? StoreOutcome::Forbidden : StoreOutcome::Ok;
}

StoreStatus RedisMatchStore::Status() {
    const Reply reply = Run({"status", "", "", "", "", "", "", ""});
    StoreStatus status;
    if (!reply || Element(reply.get(), 0) != "status") {
        status.available = false;
        return status;
    }
    status.activePlayers = static_cast<int>(Number(Element(reply.get(), 1)));
    status.lastTenMinutes = {static_cast<int>(Number(Element(reply.get(), 2))),
                             static_cast<int>(Number(Element(reply.get(), 3)))};
    status.lastTwelveHours = {static_cast<int>(Number(Element(reply.get(), 4))),
                              static_cast<int>(Number(Element(reply.get(), 5)))};
    return status;
}

std::optional<StoreHoldings> RedisMatchStore::Holdings() {
    auto connection = Acquire();
    if (!connection) {
        return std::nullopt;
    }
    StoreHoldings holdings;
    for (auto [pattern, count] :
         {std::pair{prefix_ + "p:*", &holdings.players}, std::pair{prefix_ + "m:*", &holdings.matches}}) {
        std::string cursor = "0";
        do {
            Reply page(static_cast<redisReply*>(redisCommand(
                connection->context, "SCAN %s MATCH %s COUNT 1000", cursor.c_str(), pattern.c_str())));
            if (!page || page->type != REDIS_REPLY_ARRAY || page->elements != 2) {
                return std::nullopt;
            }
            cursor = Element(page.get(), 0);
            *count += static_cast<std::int64_t>(page->element[1]->elements);
        } while (cursor != "0");
    }
    Release(std::move(connection));
    return holdings;
}

}  // namespace sixdice::services
