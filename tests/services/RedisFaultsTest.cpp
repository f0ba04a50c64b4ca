// The match-maker over a Redis that restarts, stalls or is gone: it reconnects by itself, answers within
// its timeout, and keeps the pairing sound.
#include "services/MatchMakerHarness.h"
#include "services/RawConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Four threads keep 40 players checking in while Redis is restarted under them. Once the server
// has reconnected and answered again, the threads stop and the main thread alone checks everyone
// in until all are seated, then compares what the partners say about their matches.
TEST(RedisFaultsTest, ARedisRestartedUnderLoadIsReconnectedAndNobodyEndsInTwoMatches) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    MatchMakerServer server(StoreKind::Redis, {"--expire-seconds", "60", "--redis-timeout-seconds", "1"},
                            &redis);
    ASSERT_TRUE(server.Up());

    constexpr int kWorkers = 4;
    constexpr int kPlayersEach = 10;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> unavailable{0};
    std::atomic<Clock::rep> firstAnswerAfterRestart{0};
    std::atomic<Clock::rep> restartedAt{0};
    std::vector<std::thread> workers;
    std::vector<std::unique_ptr<HttpClient>> connections;
    std::vector<TestPlayer> players;
    players.reserve(kWorkers * kPlayersEach);
    for (int w = 0; w < kWorkers; ++w) {
        connections.push_back(std::make_unique<HttpClient>(server.Port()));
        for (int i = 0; i < kPlayersEach; ++i) {
            players.emplace_back(*connections.back(),
                                 "restart-" + std::to_string(w) + "-" + std::to_string(i));
        }
    }
    // The threads start only after all connections and players are in place, because the vectors
    // must not grow while workers index into them. Each worker has its own connection and its own
    // ten players: worker 2 uses indexes 20 to 29.
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            while (!stop.load()) {
                for (int i = 0; i < kPlayersEach; ++i) {
                    const int status = players[w * kPlayersEach + i].CheckIn().status;
                    if (status == 200) {
                        ++answered;
                        // A failed exchange overwrites `none` with the stored time, so it starts
                        // from 0 on each pass. Only the first answer after the restart finds 0 and
                        // is kept; 0 means "not yet" in both time variables.
                        Clock::rep none = 0;
                        if (restartedAt.load() != 0) {
                            firstAnswerAfterRestart.compare_exchange_strong(
                                none, Clock::now().time_since_epoch().count());
                        }
                    } else if (status == 503) {
                        ++unavailable;
                    }
                }
            }
        });
    }
    // 200 answers from 40 players are about five check-ins each, so the restart hits a server with
    // matches and real load.
    while (answered.load() < 200) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(redis.Restart());
    // Taken once Redis is back, so the recovery time leaves out how long Redis itself was down.
    restartedAt = Clock::now().time_since_epoch().count();
    const auto reconnected = server.Process().WaitForEvent("store_reconnected");
    // Without a reconnect there may never be an answer, so the wait is skipped then. The failure
    // is reported only after the joins, since destroying a thread that has not been joined ends
    // the process.
    while (firstAnswerAfterRestart.load() == 0 && reconnected) {
        std::this_thread::yield();
    }
    stop = true;
    for (auto& worker : workers) {
        worker.join();
    }
    ASSERT_TRUE(reconnected) << server.Process().Output();
    EXPECT_GT(unavailable.load(), 0) << "the restart was seen";
    // Both values are raw clock ticks; their difference is turned into seconds and recorded with
    // the test result, with no limit set on it.
    const double recovery =
        std::chrono::duration<double>(Clock::duration(firstAnswerAfterRestart.load() - restartedAt.load()))
            .count();
    RecordProperty("secondsFromRedisBackToFirstAnswer", std::to_string(recovery));

    // Everyone checks in until seated; the pairs must agree.
    std::map<std::string, json> last;
    // A player who waits alone learns of a partner only by checking in again. The loop therefore
    // ends after a full round in which every reply names a client player, so the replies in `last`
    // come from the same settled round. 50 rounds is only an upper limit.
    for (int round = 0; round < 50; ++round) {
        bool allSeated = true;
        for (TestPlayer& player : players) {
            const json reply = TestPlayer::Json(player.CheckIn());
            ASSERT_TRUE(reply.is_object()) << player.Id();
            last[player.Id()] = reply;
            allSeated = allSeated && reply["clientPlayer"].contains("playerId");
        }
        if (allSeated) {
            break;
        }
    }
    std::map<std::string, std::set<std::string>> playersOfMatch;
    for (const auto& [id, reply] : last) {
        ASSERT_TRUE(reply["clientPlayer"].contains("playerId")) << id << " was never seated: " << reply;
        const std::string server = reply["serverPlayer"]["playerId"];
        const std::string client = reply["clientPlayer"]["playerId"];
        EXPECT_TRUE(id == server || id == client) << id << " holds a match not its own: " << reply;
        // The player is one of the two sides, so the partner is the other one, and its own last
        // reply must name the same match.
        const std::string partner = id == server ? client : server;
        EXPECT_EQ(last[partner]["_id"], reply["_id"]) << id << " and " << partner << " disagree";
        playersOfMatch[reply["_id"]].insert(id);
    }
    // 40 players make 20 matches. Together with the check for two players in each, this rules out
    // anyone being left over or counted twice.
    EXPECT_EQ(playersOfMatch.size(), players.size() / 2);
    for (const auto& [match, seated] : playersOfMatch) {
        EXPECT_EQ(seated.size(), 2u) << match;
    }
}

// Redis stays connected here but does not answer. A check-in that waited out the 3 s pause would
// get a 200, so the 503 shows that the 0.3 s timeout ended it.
TEST(RedisFaultsTest, AStalledRedisIsA503WithinTheTimeoutWhileHealthAnswersAtOnce) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    MatchMakerServer server(StoreKind::Redis, {"--redis-timeout-seconds", "0.3"}, &redis);
    ASSERT_TRUE(server.Up());
    HttpClient http(server.Port());
    HttpClient health(server.Port());
    TestPlayer player(http, "stalled");
    ASSERT_EQ(player.CheckIn().status, 200);

    // Redis holds every client's commands for three seconds, far past the timeout.
    RawConnection control(redis.Port());
    control.Write("CLIENT PAUSE 3000\r\n");
    // Reading the reply makes sure the pause is in force before the check-in is sent.
    ASSERT_EQ(control.ReadLine(), "+OK");
    const HttpResult stalled = player.CheckIn();
    EXPECT_EQ(stalled.status, 503);
    EXPECT_EQ(stalled.body, "match store unavailable\n");
    EXPECT_EQ(health.Get("/healthz").status, 200);
    // Readiness asks the store and so fails as well. This has to run within the pause, which the
    // short timeout leaves ample time for.
    EXPECT_EQ(health.Get("/readyz").status, 503);
    EXPECT_EQ(health.Get("/api/json/utc/now").status, 200) << "what needs no store still answers";

    const auto deadline = Clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Check-ins are simply repeated until the pause has run out; the deadline keeps the test from
    // looping for good if the store never returns.
    while (status != 200 && Clock::now() < deadline) {
        status = player.CheckIn().status;
    }
    EXPECT_EQ(status, 200) << "the store came back by itself";
    EXPECT_EQ(health.Get("/readyz").status, 200);
}

// Sends 300 check-ins to a server whose Redis has been stopped. Each gets a 503, but the log may
// grow only with the time that passes and not with the number of failures.
TEST(RedisFaultsTest, WhileRedisIsGoneEachFailureIsCountedButLoggedOnceASecond) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    MatchMakerServer server(StoreKind::Redis, {}, &redis);
    ASSERT_TRUE(server.Up());
    HttpClient http(server.Port());
    redis.Stop();
    constexpr int kTries = 300;
    const auto started = Clock::now();
    for (int i = 0; i < kTries; ++i) {
        ASSERT_EQ(TestPlayer(http, "gone-" + std::to_string(i)).CheckIn().status, 503);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // The server is stopped before its output is read, so that no line is missing or half written.
    EXPECT_EQ(server.Process().Stop(), 0);

    int lines = 0;
    std::int64_t heldBack = 0;
    std::istringstream output(server.Process().Output());
    std::string line;
    while (std::getline(output, line)) {
        const json entry = json::parse(line, nullptr, false);
        ASSERT_TRUE(entry.is_object()) << "one whole JSON object a line: " << line;
        if (entry["event"] == "store_error") {
            ++lines;
            heldBack += entry["heldBack"].get<std::int64_t>();
        }
    }
    EXPECT_GE(lines, 1);
    // At one line a second, 2.4 s can hold three lines, at 0, 1 and 2 s; the limit works out as 2
    // + 2 = 4, which leaves one to spare.
    EXPECT_LE(lines, static_cast<int>(seconds) + 2) << "over " << seconds << " s";
    // Each line stands for one failure plus those held back before it, so the sum cannot pass the
    // number of tries. It may be smaller, as failures after the last line have no later line to
    // report them.
    EXPECT_LE(lines + heldBack, kTries);
}

// Runs one server process for each address against the same password-protected Redis. Only the
// right password may lead to a listening server; the others must log store_unreachable and exit
// with 1.
TEST(RedisAccessTest, APasswordAndADatabaseInTheAddressAreUsedAndNeverLogged) {
    RedisProcess redis({"--requirepass", "s3cret-pass"});
    ASSERT_TRUE(redis.Ready());
    const std::string where = "127.0.0.1:" + std::to_string(redis.Port());
    struct Case {
        const char* what;
        std::string uri;
        bool serves;
    };
    const std::vector<Case> cases = {
        {"the right password and database 2", "redis://:s3cret-pass@" + where + "/2", true},
        {"a wrong password", "redis://:wrong-pass@" + where, false},
        {"no password", "redis://" + where, false},
    };
    for (const Case& c : cases) {
        ServiceProcess server(
            {SIXDICE_SERVER_BIN, "--listen", "127.0.0.1:0", "--threads", "1", "--store", c.uri});
        // Empty when the server never reports that it listens, which is the expected result for
        // the two bad addresses.
        const auto port = server.WaitForPort("listening", "address");
        EXPECT_EQ(port.has_value(), c.serves) << c.what << '\n' << server.Output();
        if (port) {
            HttpClient http(*port);
            EXPECT_EQ(TestPlayer(http, "authed").CheckIn().status, 200) << c.what;
        }
        // A server that was serving stops cleanly with 0, while one that gave up at the start has
        // already ended with 1.
        EXPECT_EQ(server.Stop(), c.serves ? 0 : 1) << c.what;
        if (!c.serves) {
            EXPECT_TRUE(server.WaitForEvent("store_unreachable")) << c.what << '\n' << server.Output();
        }
        // Both passwords are looked for in every case, including the wrong one, which could slip
        // out in an error about the failed login.
        for (const char* secret : {"s3cret-pass", "wrong-pass"}) {
            EXPECT_EQ(server.Output().find(secret), std::string::npos) << c.what << '\n' << server.Output();
        }
    }
    RawConnection inspect(redis.Port());
    // The three commands go out in one write, and Redis answers them in order, one line each. AUTH
    // has to come first, because this Redis refuses other commands before it.
    inspect.Write("AUTH s3cret-pass\r\nSELECT 2\r\nDBSIZE\r\n");
    EXPECT_EQ(inspect.ReadLine(), "+OK");
    EXPECT_EQ(inspect.ReadLine(), "+OK");
    // DBSIZE answers with a colon and the number of keys in the selected database, so ":0" would
    // mean that the check-in was stored elsewhere.
    EXPECT_NE(inspect.ReadLine(), ":0") << "the records went to database 2";
}

}  // namespace
}  // namespace sixdice::testing
