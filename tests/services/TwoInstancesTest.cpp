/*
 * Checks that two MatchMakerServer instances sharing one Redis act as a single matchmaker. The
 * tests reach each server through its own HttpClient and move players between them with
 * UseConnection, so a right answer on the other side has to come out of the shared store. A
 * repeated CheckIn doubles as the read: it returns the match the player is in now. The scenarios
 * go from one pair through a thousand concurrent players and re-pairing after leaves to a stopped
 * Redis.
 */
#include "services/MatchMakerHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;

class TwoInstancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests run only with
        // Redis and both servers up.
        ASSERT_TRUE(redis_.Ready());
        first_ = std::make_unique<MatchMakerServer>(StoreKind::Redis, std::vector<std::string>{}, &redis_);
        second_ = std::make_unique<MatchMakerServer>(StoreKind::Redis, std::vector<std::string>{}, &redis_);
        ASSERT_TRUE(first_->Up() && second_->Up());
    }

    // Declared before the servers so that it is destroyed after them: both were given its address.
    RedisProcess redis_;
    std::unique_ptr<MatchMakerServer> first_;
    std::unique_ptr<MatchMakerServer> second_;
};

TEST_F(TwoInstancesTest, PlayersOfDifferentInstancesArePairedAndReadyAcrossThem) {
    HttpClient toFirst(first_->Port()), toSecond(second_->Port());
    TestPlayer abc(toFirst, "abc"), xyz(toSecond, "xyz");
    const json waiting = TestPlayer::Json(abc.CheckIn());
    const json paired = TestPlayer::Json(xyz.CheckIn());
    // Equal ids show that the second server seated xyz in the match abc opened on the first. The
    // earlier arrival holds serverPlayer, the later one clientPlayer.
    EXPECT_EQ(paired["_id"], waiting["_id"]);
    EXPECT_EQ(paired["serverPlayer"]["playerId"], "abc");
    EXPECT_EQ(paired["clientPlayer"]["playerId"], "xyz");

    // The secret from one instance speaks for the player on the other.
    abc.UseConnection(toSecond);
    xyz.UseConnection(toFirst);
    EXPECT_EQ(abc.FlagReady().status, 200);
    const json hosting = TestPlayer::Json(xyz.FlagReady());
    EXPECT_EQ(hosting["status"], 1);
    EXPECT_EQ(TestPlayer::Json(toFirst.Get("/"))["activePlayers"], 2);
    // The ready that completed the pair went to the first server, so the second can count this
    // game only from the store.
    EXPECT_EQ(TestPlayer::Json(toSecond.Get("/"))["lastTenMinutes"]["gamesPlayed"], 1);
}

TEST_F(TwoInstancesTest, AThousandPlayersOverBothEndInFiveHundredMatchesWithNobodyTwice) {
    constexpr int kPlayers = 1000;
    constexpr int kWorkers = 8;
    std::mutex mutex;
    std::map<std::string, json> matchOfPlayer;
    std::atomic<int> failures{0};
    // Holds back every second check-in until all workers have finished their first ones, since
    // until then a player may still be without a partner.
    std::barrier allCheckedIn(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            HttpClient toFirst(first_->Port()), toSecond(second_->Port());
            std::vector<TestPlayer> players;
            // Worker 3 takes players 3, 11, 19 and so on, 125 in all. The step of 8 is even, so
            // one worker's players all start on the same server, here the second.
            for (int p = w; p < kPlayers; p += kWorkers) {
                players.emplace_back(p % 2 == 0 ? toFirst : toSecond, "player-" + std::to_string(p));
                if (players.back().CheckIn().status != 200) {
                    // Counted rather than asserted: a fatal assertion would return from the lambda
                    // before the barrier and leave the other workers waiting there forever.
                    ++failures;
                }
            }
            allCheckedIn.arrive_and_wait();
            // Everybody has arrived: a check-in on the other instance reads where each player ended.
            for (TestPlayer& player : players) {
                player.UseConnection(&player.Http() == &toFirst ? toSecond : toFirst);
                const json match = TestPlayer::Json(player.CheckIn());
                // Locked only after the request has returned, so that check-ins still overlap and
                // just the map write is serialised.
                std::lock_guard lock(mutex);
                matchOfPlayer[player.Id()] = match;
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    ASSERT_EQ(failures, 0);
    ASSERT_EQ(matchOfPlayer.size(), static_cast<std::size_t>(kPlayers));

    std::map<std::string, std::set<std::string>> playersOfMatch;
    for (const auto& [player, match] : matchOfPlayer) {
        // Must come before the lookups by key, which a const json that is not an object answers
        // with an exception.
        ASSERT_TRUE(match.is_object()) << player;
        const std::set<std::string> seated = {match["serverPlayer"].value("playerId", ""),
                                              match["clientPlayer"].value("playerId", "")};
        EXPECT_TRUE(seated.contains(player)) << match;
        // Filed under the match the player itself reported, so a set of two means that both
        // partners name the same match.
        playersOfMatch[match["_id"]].insert(player);
    }
    EXPECT_EQ(playersOfMatch.size(), static_cast<std::size_t>(kPlayers / 2));
    for (const auto& [match, players] : playersOfMatch) {
        // The count of 500 alone would also accept one match of three players beside one of a
        // single player.
        EXPECT_EQ(players.size(), 2u) << match;
    }
}

TEST_F(TwoInstancesTest, TwoPlayersLeftAloneOnDifferentInstancesArePairedWithEachOther) {
    HttpClient toFirst(first_->Port()), toSecond(second_->Port());
    TestPlayer p1(toFirst, "p1"), p2(toSecond, "p2"), p3(toSecond, "p3");
    p1.CheckIn();
    ASSERT_EQ(TestPlayer::Json(p2.CheckIn())["serverPlayer"]["playerId"], "p1");
    const json alone = TestPlayer::Json(p3.CheckIn());
    ASSERT_EQ(alone["clientPlayer"], json::object());
    // p1 is now alone in the match opened on the first server, and p3 alone in the one opened on
    // the second.
    ASSERT_EQ(p2.Leave().status, 200);

    p1.UseConnection(toSecond);
    const json seenByP1 = TestPlayer::Json(p1.CheckIn());
    p3.UseConnection(toFirst);
    const json seenByP3 = TestPlayer::Json(p3.CheckIn());
    EXPECT_EQ(seenByP1["_id"], alone["_id"]) << "p1 joins the match p3 waits in: " << seenByP1;
    EXPECT_EQ(seenByP3["_id"], alone["_id"]);
    // p1 held the serverPlayer seat in its old match and takes the other seat in this one.
    EXPECT_EQ(seenByP3["clientPlayer"]["playerId"], "p1");
}

// Pairs over both instances, where one of each four leaves while the others search: in the end nobody who
// stayed waits alone while another does.
TEST_F(TwoInstancesTest, LeavesWhileOthersSearchLeaveAtMostOnePlayerWaitingAlone) {
    constexpr int kPlayers = 200;
    HttpClient toFirst(first_->Port()), toSecond(second_->Port());
    std::vector<TestPlayer> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back(p % 2 == 0 ? toFirst : toSecond, "player-" + std::to_string(p));
        ASSERT_EQ(players.back().CheckIn().status, 200);
    }
    std::set<std::string> stayed;
    for (int p = 0; p < kPlayers; ++p) {
        // Players 1, 5, 9 and so on leave: 50 of 200, so 150 stay. The leaves alternate with
        // check-ins of the others, so matches lose a player while the search goes on.
        if (p % 4 == 1) {
            ASSERT_EQ(players[static_cast<std::size_t>(p)].Leave().status, 200);
        } else {
            stayed.insert(players[static_cast<std::size_t>(p)].Id());
            players[static_cast<std::size_t>(p)].CheckIn();
        }
    }
    std::map<std::string, json> last;
    // An answer from the first round can be outdated by a later player's check-in. The second
    // round overwrites it, and also brings each player back to the server it started on.
    for (int round = 0; round < 2; ++round) {
        for (TestPlayer& player : players) {
            if (stayed.contains(player.Id())) {
                player.UseConnection(&player.Http() == &toFirst ? toSecond : toFirst);
                last[player.Id()] = TestPlayer::Json(player.CheckIn());
            }
        }
    }
    int alone = 0;
    std::map<std::string, std::set<std::string>> playersOfMatch;
    for (const auto& [id, match] : last) {
        ASSERT_TRUE(match.is_object()) << id;
        alone += match["clientPlayer"].contains("playerId") ? 0 : 1;
        playersOfMatch[match["_id"]].insert(id);
    }
    EXPECT_LE(alone, 1);
    for (const auto& [match, seated] : playersOfMatch) {
        // Two is an upper bound here, because the one player allowed to wait alone makes a set of
        // one.
        EXPECT_LE(seated.size(), 2u) << match;
    }
}

TEST_F(TwoInstancesTest, LosingRedisIsA503AndTheServersKeepRunning) {
    HttpClient http(first_->Port());
    TestPlayer abc(http, "abc");
    // Proves that the store worked first, so the 503s below come from stopping Redis.
    ASSERT_EQ(abc.CheckIn().status, 200);
    redis_.Stop();
    const HttpResult checkIn = abc.CheckIn();
    EXPECT_EQ(checkIn.status, 503);
    EXPECT_EQ(checkIn.body, "match store unavailable\n");
    EXPECT_EQ(http.Get("/").status, 503);
    EXPECT_EQ(abc.Leave().status, 503) << "a leave that could not be stored is not reported as done";
    EXPECT_EQ(http.Get("/api/json/utc/now").status, 200) << "what needs no store still answers";
    EXPECT_TRUE(first_->Process().WaitForEvent("store_error"));
}

}  // namespace
}  // namespace sixdice::testing
