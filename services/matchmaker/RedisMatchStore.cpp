/*
 * Carries out match operations by calling one script held in Redis. An operation builds its list
 * of arguments, Run queues it with a deadline, and a pipeline thread takes it in a batch, sends
 * the batch over its own connection and hands each reply to that job's callback. A null reply
 * stands for no usable answer and becomes Unavailable, or an unavailable status. Callbacks run on
 * the pipeline threads, so a slow one delays the rest of its batch. Reachable and Holdings skip
 * the queue and open connections of their own.
 */
#include "matchmaker/RedisMatchStore.h"

#include "http/Secrets.h"
#include "http/WallClock.h"
#include "matchmaker/MatchIds.h"
#include "matchmaker/MatchScript.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>

namespace sixdice::services {

namespace {

// The wait after failed connects doubles between these bounds: 50, 100, 200, 400, 800, 1600, then
// 2000 ms.
constexpr std::chrono::milliseconds kFirstBackoff{50};
constexpr std::chrono::milliseconds kLongestBackoff{2000};

// Splits into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
timeval Timeval(std::chrono::milliseconds duration) {
    return {static_cast<time_t>(duration.count() / 1000),
            static_cast<suseconds_t>(duration.count() % 1000 * 1000)};
}

// The view points into the reply and is valid only while the reply lives. An index out of range or
// an element that is not a string reads as empty, so callers need no checks of their own.
std::string_view Element(const redisReply* reply, std::size_t index) {
    if (reply->type != REDIS_REPLY_ARRAY || index >= reply->elements ||
        reply->element[index]->type != REDIS_REPLY_STRING) {
        return {};
    }
    return {reply->element[index]->str, reply->element[index]->len};
}

// Text that is empty, does not start with a number or does not fit yields 0, because from_chars
// then leaves the value untouched.
std::int64_t Number(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// Takes the address apart from both ends inwards: credentials first, then the database, then the
// port, and what remains is the host. After the scheme, ":pw@db:6380/2" gives password "pw", host
// "db", port 6380 and database 2. Parts left out keep the defaults of RedisAddress.
std::optional<RedisAddress> ParseRedisUri(std::string_view uri) {
    constexpr std::string_view kScheme = "redis://";
    if (!uri.starts_with(kScheme)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(kScheme.size());
    RedisAddress address;
    // The last '@' ends the credentials, so a password may itself contain '@', and '/' too, since
    // the database is looked for only after this part is removed.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = rest.substr(0, at);
        // Only a password is accepted: a user name before the colon or an empty password is
        // refused.
        if (!credentials.starts_with(':') || credentials.size() < 2) {
            return std::nullopt;
        }
        address.password = std::string(credentials.substr(1));
        rest.remove_prefix(at + 1);
    }
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        const std::string_view database = rest.substr(slash + 1);
        // A bare trailing slash is allowed and keeps the default database.
        if (!database.empty()) {
            const auto [end, error] =
                std::from_chars(database.data(), database.data() + database.size(), address.database);
            // The number has to use up all the text, so "2x" or "2/3" is refused instead of being
            // read as 2.
            if (error != std::errc{} || end != database.data() + database.size() || address.database < 0) {
                return std::nullopt;
            }
        }
        rest = rest.substr(0, slash);
    }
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
    // Catches what the steps above leave in the host, such as a query: "db?x=1" is refused rather
    // than looked up as a name.
    if (address.host.empty() || address.host.find_first_of("/@?#") != std::string::npos) {
        return std::nullopt;
    }
    return address;
}

// Owns one hiredis context and the digest under which its Redis knows the script. A context must
// not be used by two threads at once, so each connection belongs to a single thread.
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

// The settings are kept as text because they go out as script arguments with each call. The claim
// time is raised to the expiry when it is shorter. A job's deadline is three quarters of the
// timeout: 2000 ms gives 1500 ms.
RedisMatchStore::RedisMatchStore(RedisAddress address, MatchStoreOptions options, std::string keyPrefix,
                                 int connections, std::chrono::milliseconds timeout)
    : address_(std::move(address)),
      expiryMs_(std::to_string(options.expiry.count())),
      claimMs_(std::to_string(std::max(options.claimExpiry, options.expiry).count())),
      formingMs_(std::to_string(options.formingTimeout.count())),
      prefix_(std::move(keyPrefix)),
      timeout_(timeout),
      deadlineMs_(timeout.count() * 3 / 4) {
    // Connected before the first request, so that none waits for a connection to be made.
    for (int i = 0; i < std::max(1, connections); ++i) {
        // Connect runs here on the constructing thread, not in the new one. If it fails, the
        // thread starts with no connection and tries again when its first batch arrives.
        pipelines_.emplace_back(
            [this, connection = Connect()]() mutable { Pipeline(std::move(connection)); });
    }
}

RedisMatchStore::~RedisMatchStore() {
    {
        std::lock_guard lock(queueMutex_);
        // Set under the lock, so a pipeline cannot check the flag, miss the change and then sleep
        // through the notification.
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& pipeline : pipelines_) {
        // A pipeline returns only once the queue is empty, so jobs still queued get their
        // callbacks before the join completes.
        pipeline.join();
    }
}

// Returns a connection that is ready for EVALSHA, or null after logging the reason, subject to the
// throttle. The order matters: a Redis with a password refuses SCRIPT LOAD until AUTH has gone
// through. On an early return the unique_ptr frees the context.
std::unique_ptr<RedisMatchStore::Connection> RedisMatchStore::Connect() {
    auto connection = std::make_unique<Connection>();
    connection->context = redisConnectWithTimeout(address_.host.c_str(), address_.port, Timeval(timeout_));
    if (connection->context == nullptr || connection->context->err != 0) {
        if (const auto held = connectFailures_.Pass(WallClockMs())) {
            ServiceLog().Error(
                "store_unreachable",
                {{"address", address_.host + ':' + std::to_string(address_.port)},
                 {"reason", connection->context != nullptr ? connection->context->errstr : "out of memory"},
                 {"heldBack", *held}});
        }
        return nullptr;
    }
    // The timeout given to the connect covers only the connecting; this one bounds the later reads
    // and writes, so a silent Redis cannot block a pipeline forever.
    redisSetTimeout(connection->context, Timeval(timeout_));
    if (!Prepare(*connection)) {
        return nullptr;
    }
    Reply loaded(static_cast<redisReply*>(redisCommand(connection->context, "SCRIPT LOAD %s", kMatchScript)));
    if (!loaded || loaded->type != REDIS_REPLY_STRING) {
        if (const auto held = connectFailures_.Pass(WallClockMs())) {
            ServiceLog().Error(
                "store_unreachable",
                {{"address", address_.host + ':' + std::to_string(address_.port)},
                 {"reason", std::string("the match script was not loaded: ") +
                                (loaded && loaded->type == REDIS_REPLY_ERROR ? loaded->str
                                                                             : connection->context->errstr)},
                 {"heldBack", *held}});
        }
        return nullptr;
    }
    connection->scriptSha.assign(loaded->str, loaded->len);
    // Recorded only after the script is loaded, since this value tells other pipelines to stop
    // waiting and connect.
    lastConnected_ = std::chrono::steady_clock::now().time_since_epoch().count();
    return connection;
}

bool RedisMatchStore::Prepare(Connection& connection) {
    // Sends one command and returns null on success, else a fixed reason for the log, which keeps
    // the password out of it. Explicit lengths let a word hold spaces or any other bytes.
    const auto refusal = [&](std::vector<std::string> words) -> const char* {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const std::string& word : words) {
            argv.push_back(word.c_str());
            lengths.push_back(word.size());
        }
        Reply reply(static_cast<redisReply*>(redisCommandArgv(
            connection.context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (reply && reply->type != REDIS_REPLY_ERROR) {
            return nullptr;
        }
        return words.front() == "AUTH" ? "Redis refused the password" : "Redis refused the database number";
    };
    const char* refused = nullptr;
    if (!address_.password.empty()) {
        refused = refusal({"AUTH", address_.password});
    }
    // Sent after AUTH, which a protected Redis demands first. A new connection already uses
    // database 0, so that one needs no command.
    if (refused == nullptr && address_.database != 0) {
        refused = refusal({"SELECT", std::to_string(address_.database)});
    }
    if (refused != nullptr) {
        if (const auto held = connectFailures_.Pass(WallClockMs())) {
            ServiceLog().Error("store_unreachable",
                               {{"address", address_.host + ':' + std::to_string(address_.port)},
                                {"reason", refused},
                                {"heldBack", *held}});
        }
        return false;
    }
    return true;
}

// Makes a full connection and drops it, so true also means that the password, the database and the
// script were accepted. A success also ends the backoff of waiting pipelines through
// lastConnected_.
bool RedisMatchStore::Reachable() {
    return Connect() != nullptr;
}

void RedisMatchStore::Run(std::vector<std::string> arguments, std::function<void(Reply)> done) {
    {
        std::lock_guard lock(queueMutex_);
        // The deadline is wall-clock time, because the same value is checked in RunBatch and sent
        // along to the script.
        queue_.push_back(Job{std::move(arguments), std::move(done), WallClockMs() + deadlineMs_});
    }
    queued_.notify_one();
}

// The loop of one thread, which alone uses its connection. The queue lock is held only while a
// batch is taken, so other threads can queue and fetch jobs during the network work.
void RedisMatchStore::Pipeline(std::unique_ptr<Connection> connection) {
    constexpr std::size_t kBatchLimit = 256;
    std::chrono::milliseconds backoff{0};
    std::chrono::steady_clock::time_point nextAttempt;
    std::chrono::steady_clock::time_point failedAt;
    while (true) {
        std::vector<Job> batch;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Empty after the wait can only mean stopping; with jobs left, the loop goes on until
            // they are answered.
            if (queue_.empty()) {
                return;
            }
            while (!queue_.empty() && batch.size() < kBatchLimit) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        // While Redis is away, requests fail at once instead of each waiting for a connect.
        // Another connection getting through ends this one's wait too.
        const auto now = std::chrono::steady_clock::now();
        // At the start both times are zero, so the first attempt is not held back. After RunBatch
        // drops a connection that this thread made, lastConnected_ is later than failedAt, so the
        // next batch reconnects at once.
        if (!connection &&
            (now >= nextAttempt || lastConnected_.load() > failedAt.time_since_epoch().count())) {
            connection = Connect();
            if (!connection) {
                failedAt = std::chrono::steady_clock::now();
                backoff = std::min(backoff == backoff.zero() ? kFirstBackoff : backoff * 2, kLongestBackoff);
                nextAttempt = failedAt + backoff;
            } else if (backoff != backoff.zero()) {
                // A backoff above zero means an attempt of this thread had failed; a connection
                // replaced at the first try is not logged.
                ServiceLog().Info("store_reconnected",
                                  {{"address", address_.host + ':' + std::to_string(address_.port)}});
                backoff = backoff.zero();
            }
        }
        RunBatch(connection, batch);
    }
}

// Calls the callback of every job in the batch exactly once, with the reply or with null.
// Resetting the connection tells Pipeline to make a new one before the next batch.
void RedisMatchStore::RunBatch(std::unique_ptr<Connection>& connection, std::vector<Job>& batch) {
    // What waited past its deadline in the queue is not sent at all.
    const std::int64_t now = WallClockMs();
    // Checked after any connect in Pipeline, since that may have used up the time. The jobs kept
    // stay in order, which the matching of replies below relies on.
    std::erase_if(batch, [now](Job& job) {
        if (job.deadlineMs >= now) {
            return false;
        }
        job.done(nullptr);
        return true;
    });
    std::size_t answered = 0;
    if (connection && !batch.empty()) {
        for (const Job& job : batch) {
            const std::string deadline = std::to_string(job.deadlineMs);
            // The "0" says that no key names follow, so everything after it reaches the script as
            // plain arguments: the prefix is the first, the deadline the fifth, and the job's own
            // start at the sixth.
            std::vector<const char*> argv = {"EVALSHA",
                                             connection->scriptSha.c_str(),
                                             "0",
                                             prefix_.c_str(),
                                             expiryMs_.c_str(),
                                             claimMs_.c_str(),
                                             formingMs_.c_str(),
                                             deadline.c_str()};
            std::vector<std::size_t> lengths = {7,
                                                connection->scriptSha.size(),
                                                1,
                                                prefix_.size(),
                                                expiryMs_.size(),
                                                claimMs_.size(),
                                                formingMs_.size(),
                                                deadline.size()};
            for (const std::string& word : job.arguments) {
                argv.push_back(word.data());
                lengths.push_back(word.size());
            }
            // Only adds the command to the output buffer, copying the words, so the local deadline
            // string may go away. The first redisGetReply below sends the buffer.
            redisAppendCommandArgv(connection->context, static_cast<int>(argv.size()), argv.data(),
                                   lengths.data());
        }
        bool failed = false;
        // Redis answers in the order of sending, so the reply read at position i belongs to job i.
        for (; answered < batch.size(); ++answered) {
            void* raw = nullptr;
            if (redisGetReply(connection->context, &raw) != REDIS_OK || raw == nullptr) {
                if (const auto held = connectFailures_.Pass(WallClockMs())) {
                    ServiceLog().Error("store_lost",
                                       {{"reason", connection->context->errstr}, {"heldBack", *held}});
                }
                // After a failed read the context is unusable. The counter stays on this job, so
                // the loop at the end fails it and those behind it: if 5 were sent and the fourth
                // read fails, jobs 4 and 5 get null. Redis may still have carried them out.
                connection.reset();
                break;
            }
            Reply reply(static_cast<redisReply*>(raw));
            if (reply->type == REDIS_REPLY_ERROR) {
                // A flushed script cache or a restarted Redis: a new connection loads the script again.
                if (const auto held = connectFailures_.Pass(WallClockMs())) {
                    ServiceLog().Error("store_error", {{"reason", std::string(reply->str, reply->len)},
                                                       {"heldBack", *held}});
                }
                // The connection is dropped only after the remaining replies are read, because
                // those may be good answers.
                failed = true;
                batch[answered].done(nullptr);
                continue;
            }
            batch[answered].done(std::move(reply));
        }
        if (failed) {
            connection.reset();
        }
    }
    // Also covers a batch that had no connection: nothing was answered, so every job fails here at
    // once.
    for (; answered < batch.size(); ++answered) {
        batch[answered].done(nullptr);
    }
}

// Turns the script's answer into a StoreReply. No reply and "late" both mean Unavailable; anything
// that is neither "forbidden" nor a full "ok" of at least 12 elements becomes NotInMatch. Fields
// are read as strings, so the script has to return numbers as text: an integer element would read
// as empty and so as 0.
StoreReply RedisMatchStore::MatchReply(const Reply& reply, const std::string& offeredSecret) {
    StoreReply result;
    if (!reply) {
        result.outcome = StoreOutcome::Unavailable;
        return result;
    }
    const std::string_view outcome = Element(reply.get(), 0);
    if (outcome == "late") {
        result.outcome = StoreOutcome::Unavailable;
        return result;
    }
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
    // Redis was sent only the digest, so the plain secret kept on this side is handed out when the
    // script reports that it took it.
    if (Element(reply.get(), 1) == "1") {
        result.newPlayerSecret = offeredSecret;
    }
    return result;
}

void RedisMatchStore::CheckIn(const PlayerCredentials& player, int netcodeVersion, Done<StoreReply> done) {
    std::string secret = RandomHex(16);
    // All operations send eight arguments in the same positions, with an empty string where one
    // has no use for a slot, because the script receives them by position.
    std::vector<std::string> arguments = {
        "checkin",    player.playerId, SecretDigest(player.secret),    SecretDigest(secret),
        NewMatchId(), NewMatchId(),    std::to_string(netcodeVersion), ""};
    Run(std::move(arguments), [secret = std::move(secret), done = std::move(done)](Reply reply) {
        StoreReply stored = MatchReply(reply, secret);
        // A check-in has to end in a match, so an "ok" without a match id is treated as a failed
        // operation.
        if (stored.outcome == StoreOutcome::Ok && stored.match.id.empty()) {
            stored.outcome = StoreOutcome::Unavailable;
        }
        done(std::move(stored));
    });
}

void RedisMatchStore::FlagReady(const PlayerCredentials& player, Done<StoreReply> done) {
    Run({"ready", player.playerId, SecretDigest(player.secret), "", NewMatchId(), NewMatchId(), "",
         RandomHex(16)},
        [done = std::move(done)](Reply reply) { done(MatchReply(reply, {})); });
}

void RedisMatchStore::Leave(const PlayerCredentials& player, Done<StoreOutcome> done) {
    Run({"leave", player.playerId, SecretDigest(player.secret), "", NewMatchId(), NewMatchId(), "", ""},
        [done = std::move(done)](Reply reply) {
            // A missing reply is treated like "late". Answers other than "late" and "forbidden"
            // count as Ok, so leaving without being in a match is no error.
            const std::string_view outcome = reply ? Element(reply.get(), 0) : "late";
            done(outcome == "late"        ? StoreOutcome::Unavailable
                 : outcome == "forbidden" ? StoreOutcome::Forbidden
                                          : StoreOutcome::Ok);
        });
}

void RedisMatchStore::Status(Done<StoreStatus> done) {
    Run({"status", "", "", "", "", "", "", ""}, [done = std::move(done)](Reply reply) {
        StoreStatus status;
        // The first element has to be "status"; a late answer or one of another shape is reported
        // as unavailable, not as zeros.
        if (!reply || Element(reply.get(), 0) != "status") {
            status.available = false;
            done(status);
            return;
        }
        status.activePlayers = static_cast<int>(Number(Element(reply.get(), 1)));
        status.lastTenMinutes = {static_cast<int>(Number(Element(reply.get(), 2))),
                                 static_cast<int>(Number(Element(reply.get(), 3)))};
        status.lastTwelveHours = {static_cast<int>(Number(Element(reply.get(), 4))),
                                  static_cast<int>(Number(Element(reply.get(), 5)))};
        done(status);
    });
}

// Counts keys by walking the whole key space, blocking the calling thread on a connection of its
// own, so the pipelines keep theirs. SCAN may return a key twice while keys change, so the counts
// are approximate.
std::optional<StoreHoldings> RedisMatchStore::Holdings() {
    auto connection = Connect();
    if (!connection) {
        return std::nullopt;
    }
    StoreHoldings holdings;
    for (auto [pattern, count] :
         {std::pair{prefix_ + "p:*", &holdings.players}, std::pair{prefix_ + "m:*", &holdings.matches},
          std::pair{prefix_ + "c:*", &holdings.claims}}) {
        std::string cursor = "0";
        do {
            Reply page(static_cast<redisReply*>(redisCommand(
                connection->context, "SCAN %s MATCH %s COUNT 1000", cursor.c_str(), pattern.c_str())));
            // One failed page gives up the whole count, so a partial figure is not returned.
            if (!page || page->type != REDIS_REPLY_ARRAY || page->elements != 2) {
                return std::nullopt;
            }
            // The pattern is applied after a page is picked, so a page may be empty midway; only
            // the cursor coming back as "0" ends the walk.
            cursor = Element(page.get(), 0);
            *count += static_cast<std::int64_t>(page->element[1]->elements);
        } while (cursor != "0");
    }
    return holdings;
}

}  // namespace sixdice::services
