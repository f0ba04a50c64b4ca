// How a match goes on when its players go, stall or come back; on both stores.
#include "services/MatchMakerFixture.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;

// Checks the players in every 100 ms until `done` holds for the first one's reply (or 20 s pass).
json CheckInUntil(std::vector<TestPlayer*> players, const std::function<bool(const json&)>& done) {
    // Returns the last reply even when the time ran out, so callers must still check what they
    // waited for. All listed players keep checking in, which also keeps their seats from expiring
    // during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    json first = TestPlayer::Json(players.front()->CheckIn());
    while (!done(first) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (TestPlayer* player : players) {
            const json reply = TestPlayer::Json(player->CheckIn());
            // Only the first player's reply is judged, and only after the others have checked in
            // during the same round.
            if (player == players.front()) {
                first = reply;
            }
        }
    }
    return first;
}

// A set ignores who has which seat. An empty seat shows up as an empty id.
std::set<std::string> Seated(const json& match) {
    return {SeatId(match, "serverPlayer"), SeatId(match, "clientPlayer")};
}

using MatchLifecycleTest = MatchMakerTest;

TEST_P(MatchLifecycleTest, TwoPlayersLeftAloneByTheirPartnersArePairedWithEachOther) {
    struct Case {
        const char* how;
        bool leaves;  // else falls silent
    };
    // The server is started again for each case, with the same three ids.
    for (const Case& c : {Case{"leaves", true}, Case{"falls silent", false}}) {
        SCOPED_TRACE(c.how);
        Start({"--expire-seconds", "2"});
        TestPlayer p1 = Player("p1"), p2 = Player("p2"), p3 = Player("p3");
        // The order of check-ins fixes the pairing: p2 joins p1, and p3 finds nobody free.
        p1.CheckIn();
        ASSERT_EQ(SeatId(TestPlayer::Json(p2.CheckIn()), "serverPlayer"), "p1");
        ASSERT_EQ(SeatId(TestPlayer::Json(p3.CheckIn()), "clientPlayer"), "") << "p3 waits alone";
        if (c.leaves) {
            ASSERT_EQ(p2.Leave().status, 200);
        } else {
            // p2 stops checking in and its seat runs out after 2 seconds. p1 and p3 go on
            // meanwhile, so p2 alone expires.
            CheckInUntil({&p1, &p3}, [](const json& m) { return !Seated(m).contains("p2"); });
        }
        const json seenByP1 = TestPlayer::Json(p1.CheckIn());
        const json seenByP3 = TestPlayer::Json(p3.CheckIn());
        EXPECT_EQ(Seated(seenByP1), (std::set<std::string>{"p1", "p3"})) << seenByP1;
        // The same match id shows that the two share one match, not two that happen to list the
        // same names.
        EXPECT_EQ(seenByP3["_id"], seenByP1["_id"]);
        EXPECT_EQ(Seated(TestPlayer::Json(p1.CheckIn())), Seated(seenByP1)) << "and they stay paired";
    }
}

TEST_P(MatchLifecycleTest, AFullMatchNotSetUpInTimeIsDissolvedAndItsPlayersMayReadyAgain) {
    // Half a second is short enough for the match to time out well within the 20 seconds
    // CheckInUntil allows.
    Start({"--forming-timeout-seconds", "0.5"});
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    abc.CheckIn();
    const json paired = TestPlayer::Json(xyz.CheckIn());
    ASSERT_TRUE(abc.FlagReady().status == 200);
    // xyz's Ready was lost; both go on checking in.
    const json after = CheckInUntil({&abc, &xyz}, [&](const json& m) { return m["_id"] != paired["_id"]; });
    ASSERT_NE(after["_id"], paired["_id"]) << "a half-ready match is timed out";
    const json again = TestPlayer::Json(xyz.CheckIn());
    EXPECT_EQ(Seated(again), (std::set<std::string>{"abc", "xyz"})) << "the two are paired anew";
    // abc's Ready belonged to the dissolved match and must not carry over, or a single Ready from
    // xyz would start the game.
    EXPECT_FALSE(again["serverReady"]);
    EXPECT_FALSE(again["clientReady"]);
    EXPECT_EQ(again["status"], 0);
    abc.FlagReady();
    // The second Ready in the new match moves its status from 0 to 1.
    EXPECT_EQ(TestPlayer::Json(xyz.FlagReady())["status"], 1) << "Ready counts again in the new match";
}

TEST_P(MatchLifecycleTest, AMatchThatWasHostingIsNeverHandedOutAgain) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    abc.CheckIn();
    xyz.CheckIn();
    abc.FlagReady();
    // The second Ready turns the match to hosting, and its reply already shows xyz the game. abc
    // was ready first and learns of it only at its next check-in.
    const json hosting = TestPlayer::Json(xyz.FlagReady());
    ASSERT_EQ(hosting["status"], 1);
    const json seenByHost = TestPlayer::Json(abc.CheckIn());
    EXPECT_EQ(seenByHost["status"], 1) << "the player who was ready first is shown the game once";
    EXPECT_EQ(seenByHost["matchSecret"], hosting["matchSecret"]);

    // The game was played; abc's leave-match was lost, and it searches again within xyz's expiry.
    const json newSearch = TestPlayer::Json(abc.CheckIn());
    // abc has now seen the game once, so its next check-in counts as a new search and must not
    // return the old match.
    EXPECT_NE(newSearch["_id"], hosting["_id"]);
    EXPECT_EQ(newSearch["status"], 0);
    EXPECT_FALSE(newSearch["serverReady"]);
    EXPECT_FALSE(newSearch.contains("matchSecret"));
    // xyz saw the game in the reply to its Ready, so a single check-in is enough to send it
    // searching again.
    const json partnerSearch = TestPlayer::Json(xyz.CheckIn());
    EXPECT_NE(partnerSearch["_id"], hosting["_id"]);
    EXPECT_EQ(partnerSearch["status"], 0);
    EXPECT_EQ(partnerSearch["_id"], newSearch["_id"]) << "both search anew, and find each other";
}

// The check-in a player sent before its Ready arrives after it: that player searches anew, but its partner,
// who has not seen the game start yet, is still shown it.
TEST_P(MatchLifecycleTest, AHostingMatchStaysForThePartnerWhenThePlayerWhoSawItSearchesOn) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    abc.CheckIn();
    xyz.CheckIn();
    abc.FlagReady();
    const json hosting = TestPlayer::Json(xyz.FlagReady());
    ASSERT_EQ(hosting["status"], 1);
    // xyz already saw the game in its Ready reply, so this late check-in starts a new search. It
    // comes before abc's on purpose: the hosting match must outlast it.
    EXPECT_EQ(TestPlayer::Json(xyz.CheckIn())["status"], 0);
    const json seenByHost = TestPlayer::Json(abc.CheckIn());
    EXPECT_EQ(seenByHost["_id"], hosting["_id"]) << "the host still gets the game its partner sets up";
    EXPECT_EQ(seenByHost["status"], 1);
    EXPECT_EQ(seenByHost["matchSecret"], hosting["matchSecret"]);
}

TEST_P(MatchLifecycleTest, ASearchAgainByThePlayerCountsItOnce) {
    Start({"--expire-seconds", "1"});
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    // Together with the check-in after the loop, abc searches four times under one id.
    for (int search = 0; search < 3; ++search) {
        ASSERT_EQ(abc.CheckIn().status, 200);
        ASSERT_EQ(abc.Leave().status, 200);
        // Long enough for the seat to be gone: the next search starts afresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    abc.CheckIn();
    xyz.CheckIn();
    const json status = TestPlayer::Json(http_->Get("/"));
    // Five check-ins were made by two ids, so a count of two shows that players are counted and
    // not searches.
    EXPECT_EQ(status["lastTenMinutes"]["players"], 2) << status;
    EXPECT_EQ(status["lastTwelveHours"]["players"], 2);
    EXPECT_EQ(status["activePlayers"], 2);
}

TEST_P(MatchLifecycleTest, OnlyTheConfiguredNetcodeVersionsAreServed) {
    Start({"--netcode-versions", "1,3"});
    struct Case {
        int version;
        int status;
    };
    for (const Case& c : {Case{1, 200}, Case{3, 200}, Case{2, 400}, Case{4, 400}, Case{123456, 400}}) {
        // Each version checks in under its own id, so the final count can tell which were stored.
        const HttpResult result = Player("v" + std::to_string(c.version), c.version).CheckIn();
        EXPECT_EQ(result.status, c.status) << c.version;
        if (c.status == 400) {
            // The message lists the configured versions joined with a comma and a space, although
            // the option is given without the space.
            EXPECT_EQ(result.body,
                      "netcodeVersion " + std::to_string(c.version) + " is not served here; served: 1, 3\n");
        }
    }
    // The two are v1 and v3, the only ones accepted.
    EXPECT_EQ(TestPlayer::Json(http_->Get("/"))["activePlayers"], 2) << "nothing refused was stored";
}

TEST_P(MatchLifecycleTest, WrongSecretsAreLimitedPerIdAndPerAddress) {
    // The two limits are chosen so that either can be reached by itself: three tries use up an id,
    // and five across several ids use up the address.
    Start({"--failed-secret-checks-per-minute-per-id", "3", "--failed-secret-checks-per-minute-per-address",
           "5"});
    TestPlayer victim = Player("victim"), a = Player("a"), b = Player("b");
    for (TestPlayer* player : {&victim, &a, &b}) {
        ASSERT_EQ(player->CheckIn().status, 200);
    }
    // Posts the form directly, because a TestPlayer would send its own secret and not a wrong one.
    const auto guess = [&](const std::string& id) {
        return http_->PostForm("/check-in",
                               Form({{"playerId", id}, {"netcodeVersion", "1"}, {"playerSecret", "guess"}}));
    };
    // A new TestPlayer for the id has no secret to send. Five such refusals would already fill
    // both limits if they counted, and the first guess below would then get 429 instead of 403.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Player("victim").CheckIn().status, 403) << "a check-in with no secret guesses nothing";
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(guess("victim").status, 403);
    }
    const HttpResult limited = guess("victim");
    EXPECT_EQ(limited.status, 429) << "the id has used its tries for now";
    // The fallback "0" keeps stoi from throwing on a missing header, so the test fails on the
    // comparison instead.
    EXPECT_GE(std::stoi(limited.retryAfter.empty() ? "0" : limited.retryAfter), 1);
    // Even the right secret is turned away while the id is limited; otherwise the answer would
    // still reveal which guess was right.
    EXPECT_EQ(victim.CheckIn().status, 429) << "no secret is checked for the id meanwhile";
    EXPECT_EQ(a.CheckIn().status, 200) << "other ids are not held up by one id's tries";

    // The address has three failed tries from victim; a and b bring it to five, so the next one is
    // refused although b has used one of its own three. The guess already answered with 429 can't
    // have counted, or b's first would have been the sixth.
    EXPECT_EQ(guess("a").status, 403);
    EXPECT_EQ(guess("b").status, 403);
    EXPECT_EQ(guess("b").status, 429) << "the address has used its tries for now";
    // Once the address is limited, even an id that has never tried a secret is refused.
    EXPECT_EQ(Player("newcomer").CheckIn().status, 429);
}

TEST_P(MatchLifecycleTest, CheckInsPerAddressAreLimitedOnLoopbackOnlyWhenSet) {
    Start();
    // All of these come from one loopback address in quick succession, so any limit that applied
    // by default would show.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Player("free-" + std::to_string(i)).CheckIn().status, 200) << i;
    }
    // Half a check-in per second means one every two seconds, which is where the Retry-After of 2
    // below comes from.
    Start({"--check-ins-per-second-per-address", "0.5"});
    TestPlayer player = Player("eager");
    EXPECT_EQ(player.CheckIn().status, 200);
    HttpResult limited;
    // Stops at the first refusal, and gives up after five tries so that a limit that never bites
    // fails the test instead of hanging it.
    for (int i = 0; i < 5 && limited.status != 429; ++i) {
        limited = player.CheckIn();
    }
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.retryAfter, "2");
}

TEST_P(MatchLifecycleTest, TheMemoryStoreHoldsAtMostItsCapOfIdsAndMakesRoomFromTheLongestSilent) {
    if (GetParam() == StoreKind::Redis) {
        GTEST_SKIP() << "Redis holds the records there, capped by its own maxmemory";
    }
    // Three records fill the store, and the short expiry lets a silent player's place come free
    // soon.
    Start({"--max-records", "3", "--expire-seconds", "1"});
    TestPlayer first = Player("first"), second = Player("second"), third = Player("third");
    for (TestPlayer* player : {&first, &second, &third}) {
        ASSERT_EQ(player->CheckIn().status, 200);
    }
    TestPlayer fourth = Player("fourth");
    // All three seats are still fresh, so nobody can make room and the new id is refused for now.
    const HttpResult full = fourth.CheckIn();
    EXPECT_EQ(full.status, 503);
    EXPECT_EQ(full.body, "the server holds as many players as it may\n");
    EXPECT_EQ(full.retryAfter, "1");
    EXPECT_EQ(second.CheckIn().status, 200) << "players held are still served";

    // first falls silent: once its seat has expired its id makes room.
    HttpResult let = fourth.CheckIn();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (let.status == 503 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // second and third must keep checking in; otherwise their seats would expire too, and the
        // new id could take a place other than first's.
        second.CheckIn();
        third.CheckIn();
        let = fourth.CheckIn();
    }
    EXPECT_EQ(let.status, 200);
    // Both were kept while fourth came in, so the room was made from first, the one that fell
    // silent.
    EXPECT_EQ(second.CheckIn().status, 200);
    EXPECT_EQ(third.CheckIn().status, 200);
}

// Runs each test above once per store, with StoreName supplying the suffix that tells the two runs
// apart.
INSTANTIATE_TEST_SUITE_P(Stores, MatchLifecycleTest, ::testing::Values(StoreKind::Memory, StoreKind::Redis),
                         StoreName);

}  // namespace
}  // namespace sixdice::testing
