#include "services/MatchMakerHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;

// What the soak's players saw of one match.
struct MatchRecord {
    std::set<std::string> players;
    std::set<std::string> secrets;
    int hostingSeen = 0;
};

long ResidentKilobytes(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// What a run of players saw.
struct SoakRun {
    std::map<std::string, MatchRecord> matches;
    int failures = 0;
};

// `players` players, at most kConcurrent at a time, each as the game's client would: check in until paired,
// flag ready, check in until hosting, and leave once both sides have seen the game start. One in five
// leaves its first match before it is ready and searches again, while the others search on.
SoakRun RunPlayers(int port, int players, const std::string& prefix) {
    constexpr int kConcurrent = 32;
    SoakRun run;
    std::mutex mutex;
    std::condition_variable bothSaw;
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    for (int w = 0; w < kConcurrent; ++w) {
        workers.emplace_back([&] {
            HttpClient http(port);
            for (int n = next++; n < players && failures == 0; n = next++) {
                TestPlayer player(http, prefix + std::to_string(n));
                bool leaves = n % 5 == 2;
                std::string readyFor;
                json match = TestPlayer::Json(player.CheckIn());
                while (match.is_object() && match["status"] != 1 &&
                       std::chrono::steady_clock::now() < deadline) {
                    const bool full = match["clientPlayer"].contains("playerId");
                    if (full && leaves) {
                        leaves = false;
                        match = player.Leave().status == 200 ? TestPlayer::Json(player.CheckIn()) : json();
                    } else if (full && match["_id"] != readyFor) {
                        // A match that changed under the player (its partner left) is a new one to accept.
                        readyFor = match["_id"];
                        match = TestPlayer::Json(player.FlagReady());
                    } else {
                        std::this_thread::yield();
                        match = TestPlayer::Json(player.CheckIn());
                    }
                }
                if (!match.is_object() || match["status"] != 1) {
                    ++failures;
                    break;
                }
                const std::string id = match["_id"];
                {
                    std::unique_lock lock(mutex);
                    MatchRecord& record = run.matches[id];
                    record.players.insert(player.Id());
                    record.secrets.insert(match["matchSecret"].get<std::string>());
                    ++record.hostingSeen;
                    bothSaw.notify_all();
                    bothSaw.wait(lock, [&] { return run.matches[id].hostingSeen == 2 || failures > 0; });
                }
                if (player.Leave().status != 200) {
                    ++failures;
                }
            }
            bothSaw.notify_all();
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    run.failures = failures;
    return run;
}

constexpr int kPlayers = 10000;

// Every player was in exactly one match, with its partner, and both saw the same match secret.
void ExpectEveryoneOnce(const SoakRun& run) {
    EXPECT_EQ(run.matches.size(), static_cast<std::size_t>(kPlayers / 2));
    std::set<std::string> everyone;
    for (const auto& [id, record] : run.matches) {
        EXPECT_EQ(record.players.size(), 2u) << id;
        EXPECT_EQ(record.secrets.size(), 1u) << id;
        everyone.insert(record.players.begin(), record.players.end());
    }
    EXPECT_EQ(everyone.size(), static_cast<std::size_t>(kPlayers)) << "nobody lost, nobody twice";
}

// Player and match records in a Redis (its activity counters stay twelve hours by design).
std::size_t RecordsInRedis(int port) {
    ServiceProcess scan(
        {"/usr/bin/redis-cli", "-p", std::to_string(port), "--scan", "--pattern", "sixdice:[pm]:*"});
    scan.WaitForLine("\n");  // no line holds one: returns once the scan has ended
    return scan.LineCount();
}

TEST(SoakTest, TenThousandPlayersPairPlayAndLeaveAndTheServerLetsThemAllGo) {
    // Ids are kept only as long as seats here, so that the server is seen to let go of everything.
    MatchMakerServer server(StoreKind::Memory,
                            {"--expire-seconds", "2", "--claim-seconds", "2", "--threads", "4"});
    ASSERT_TRUE(server.Up()) << server.Process().Output();
    // A first small run brings every code path in, so that the figures compare the data the server holds.
    std::size_t lines = server.Process().LineCount();
    ASSERT_EQ(RunPlayers(server.Port(), 500, "warm-").failures, 0);
    ASSERT_TRUE(server.Process().WaitForLine(R"("event":"holdings","players":0,"matches":0,"claims":0)",
                                             std::chrono::seconds(20), lines));
    const long startKb = ResidentKilobytes(server.Process().Pid());

    lines = server.Process().LineCount();
    const SoakRun run = RunPlayers(server.Port(), kPlayers, "soak-");
    ASSERT_EQ(run.failures, 0);
    ExpectEveryoneOnce(run);

    HttpClient http(server.Port());
    const json status = TestPlayer::Json(http.Get("/"));
    EXPECT_EQ(status["activePlayers"], 0);
    EXPECT_EQ(status["lastTenMinutes"]["gamesPlayed"], (kPlayers + 500) / 2);
    EXPECT_EQ(status["lastTenMinutes"]["players"], kPlayers + 500);

    // Every record expires: the server holds what it held at the start.
    ASSERT_TRUE(server.Process().WaitForLine(R"("event":"holdings","players":0,"matches":0,"claims":0)",
                                             std::chrono::seconds(20), lines));
    const long endKb = ResidentKilobytes(server.Process().Pid());
    std::cout << "server resident memory: " << startKb << " kB before the soak, " << endKb << " kB after"
              << std::endl;
#if !defined(__SANITIZE_ADDRESS__)
    // The allocator keeps some slack; what the records of ten thousand players took does not stay. (The
    // address sanitizer's allocator keeps freed memory on purpose: there only the records are compared.)
    EXPECT_LE(endKb, startKb + 2048);
#endif
}

TEST(SoakTest, TenThousandPlayersOnTheRedisStoreLeaveNoRecordBehind) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    MatchMakerServer server(StoreKind::Redis, {"--expire-seconds", "2", "--threads", "4"}, &redis);
    ASSERT_TRUE(server.Up()) << server.Process().Output();
    const SoakRun run = RunPlayers(server.Port(), kPlayers, "soak-");
    ASSERT_EQ(run.failures, 0);
    ExpectEveryoneOnce(run);

    HttpClient http(server.Port());
    const json status = TestPlayer::Json(http.Get("/"));
    EXPECT_EQ(status["activePlayers"], 0);
    EXPECT_EQ(status["lastTenMinutes"]["gamesPlayed"], kPlayers / 2);

    std::size_t left = RecordsInRedis(redis.Port());
    EXPECT_GT(left, 0u) << "the last players to leave are still on record for the expiry";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (left > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        left = RecordsInRedis(redis.Port());
    }
    EXPECT_EQ(left, 0u) << "every player and match record expires";
}

}  // namespace
}  // namespace sixdice::testing
