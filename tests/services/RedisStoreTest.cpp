// What only the Redis store can meet: Redis stalling, losing keys, and the cost of its scripts.
#include "services/MatchMakerFixture.h"

#include <signal.h>

#include <set>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;

class RedisStoreTest : public ::testing::Test {
protected:
    void Start(std::vector<std::string> arguments = {}) {
        ASSERT_TRUE(redis_.Ready());
        server_ = std::make_unique<MatchMakerServer>(StoreKind::Redis, std::move(arguments), &redis_);
        ASSERT_TRUE(server_->Up());
        http_ = std::make_unique<HttpClient>(server_->Port());
    }
    // Commands Redis has run, scripts' own included.
    long CommandsRun() {
        long calls = 0;
        for (const std::string& line : redis_.Command({"INFO", "commandstats"})) {
            const std::size_t at = line.find("calls=");
            if (line.starts_with("cmdstat_") && !line.starts_with("cmdstat_info:") &&
                at != std::string::npos) {
                calls += std::stol(line.substr(at + 6));
            }
        }
        return calls;
    }

    RedisProcess redis_;
    std::unique_ptr<MatchMakerServer> server_;
    std::unique_ptr<HttpClient> http_;
};

// Redis stalls (stopped) while requests wait on it: the server answers 503, and when Redis goes on and
// runs what was sent, none of it may take effect.
TEST_F(RedisStoreTest, ARequestAnswered503TakesNoEffectWhenRedisGoesOn) {
    Start({"--expire-seconds", "1"});
    HttpClient second(server_->Port());
    TestPlayer known(*http_, "known"), newcomer(second, "newcomer");
    ASSERT_EQ(known.CheckIn().status, 200);
    ASSERT_EQ(kill(redis_.Pid(), SIGSTOP), 0);
    HttpResult newcomerStalled;
    std::thread other([&] { newcomerStalled = newcomer.CheckIn(); });
    const HttpResult knownStalled = known.CheckIn();
    other.join();
    ASSERT_EQ(kill(redis_.Pid(), SIGCONT), 0);
    EXPECT_EQ(knownStalled.status, 503);
    EXPECT_EQ(newcomerStalled.status, 503);
    EXPECT_EQ(knownStalled.retryAfter, "1");
    ASSERT_EQ(redis_.Command({"PING"}), std::vector<std::string>{"PONG"}) << "Redis has caught up";

    const HttpResult claim = newcomer.CheckIn();
    EXPECT_EQ(claim.status, 200) << "the newcomer's id was never claimed behind its back";
    EXPECT_TRUE(TestPlayer::Json(claim).contains("playerSecret"));
    EXPECT_EQ(known.CheckIn().status, 200) << "the known player's secret still speaks for it";
    EXPECT_EQ(redis_.Command({"EXISTS", "sixdice:c:known"}), std::vector<std::string>{"1"});
}

// The player is still forming, or has not seen the game start, when Redis loses the other side. (A
// partner's lost seat in a hosting match is the partner setting the game up: see MatchLifecycleTest.)
TEST_F(RedisStoreTest, APlayerWhosePartnerVanishedFromRedisSearchesAgain) {
    struct Case {
        const char* what;
        bool hosting;
        std::vector<std::string> keys;  // deleted; "{match}" stands for the match's key
    };
    const std::vector<Case> cases = {
        {"the partner's seat, forming", false, {"sixdice:p:xyz"}},
        {"the partner's seat and claim, forming", false, {"sixdice:p:xyz", "sixdice:c:xyz"}},
        {"the match, forming", false, {"{match}"}},
        {"the match, hosting", true, {"{match}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        redis_.Command({"FLUSHALL"});
        TestPlayer abc(*http_, "abc"), xyz(*http_, "xyz"), next(*http_, "next");
        abc.CheckIn();
        const json paired = TestPlayer::Json(xyz.CheckIn());
        abc.FlagReady();
        if (c.hosting) {
            ASSERT_EQ(TestPlayer::Json(xyz.FlagReady())["status"], 1);
        }
        for (std::string key : c.keys) {
            if (key == "{match}") {
                key = "sixdice:m:" + paired["_id"].get<std::string>();
            }
            ASSERT_EQ(redis_.Command({"DEL", key}), std::vector<std::string>{"1"}) << key;
        }
        const json alone = TestPlayer::Json(abc.CheckIn());
        EXPECT_NE(alone["_id"], paired["_id"]);
        EXPECT_EQ(SeatId(alone, "serverPlayer"), "abc");
        EXPECT_EQ(SeatId(alone, "clientPlayer"), "");
        EXPECT_FALSE(alone["serverReady"]);
        EXPECT_EQ(alone["status"], 0);
        EXPECT_FALSE(alone.contains("matchSecret"));
        EXPECT_EQ(TestPlayer::Json(next.CheckIn())["_id"], alone["_id"]) << "and is found by the next player";
    }
}

TEST_F(RedisStoreTest, AStatusCostsTheSameWorkHoweverManyPlayersAreHeld) {
    Start({"--expire-seconds", "2"});
    std::vector<long> costs;
    for (const int players : {10, 2000}) {
        for (int i = 0; i < players; ++i) {
            TestPlayer(*http_, "held-" + std::to_string(players) + "-" + std::to_string(i)).CheckIn();
        }
        const long before = CommandsRun();
        ASSERT_EQ(http_->Get("/").status, 200);
        costs.push_back(CommandsRun() - before);
    }
    EXPECT_EQ(costs[0], costs[1]) << "commands for one status request with 10 and with 2000 players held";
}

}  // namespace
}  // namespace sixdice::testing
