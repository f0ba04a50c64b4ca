/*
 * Drives a running server over HTTP, once per store, and checks the match-making rules through
 * status codes and JSON replies. A test starts its server with the limits it needs, then moves
 * players through check-in, flag-ready and leave-match. What one player's request changed is
 * observed through another's next check-in. Waits for expiry poll against a deadline, and
 * malformed or unfinished requests go out on connections of their own.
 */
#include "services/MatchMakerFixture.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;

// Four players on two versions: abc opens a match, other opens a second one for version 2, xyz
// fills abc's client seat, and late, finding no free seat, opens a third.
TEST_P(MatchMakerTest, PairsEqualVersionsFirstComeFirstServedWithTheFirstInTheServerSeat) {
    Start({"--netcode-versions", "1,2"});
    TestPlayer abc = Player("abc"), xyz = Player("xyz"), late = Player("late"), other = Player("other", 2);

    const json first = TestPlayer::Json(abc.CheckIn());
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(SeatId(first, "serverPlayer"), "abc");
    EXPECT_EQ(first["clientPlayer"], json::object());
    EXPECT_EQ(first["status"], 0);
    EXPECT_EQ(first["netcodeVersion"], 1);
    EXPECT_FALSE(first["serverReady"]);
    EXPECT_EQ(abc.Secret().size(), 32u);

    // Checks in while abc is the only one waiting, so pairing by arrival alone would put this
    // player in abc's free seat.
    const json otherVersion = TestPlayer::Json(other.CheckIn());
    EXPECT_NE(otherVersion["_id"], first["_id"]) << "versions 1 and 2 must not pair";

    const json second = TestPlayer::Json(xyz.CheckIn());
    EXPECT_EQ(second["_id"], first["_id"]);
    EXPECT_EQ(SeatId(second, "serverPlayer"), "abc");
    EXPECT_EQ(SeatId(second, "clientPlayer"), "xyz");
    EXPECT_TRUE(second["clientPlayer"]["updated"].is_string());
    EXPECT_FALSE(second.contains("matchSecret"));

    const json third = TestPlayer::Json(late.CheckIn());
    EXPECT_NE(third["_id"], first["_id"]);
    EXPECT_EQ(SeatId(third, "serverPlayer"), "late");

    // A repeated check-in returns the player's current match, which is how abc learns that xyz has
    // joined.
    const json again = TestPlayer::Json(abc.CheckIn());
    EXPECT_EQ(again["_id"], first["_id"]);
    EXPECT_EQ(SeatId(again, "clientPlayer"), "xyz");
    EXPECT_FALSE(again.contains("playerSecret")) << "the secret is handed out on the first check-in only";
}

TEST_P(MatchMakerTest, BothReadyMakesTheMatchHostingWithOneMatchSecretForBoth) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    abc.CheckIn();
    xyz.CheckIn();

    const json oneReady = TestPlayer::Json(abc.FlagReady());
    EXPECT_TRUE(oneReady["serverReady"]);
    EXPECT_FALSE(oneReady["clientReady"]);
    EXPECT_EQ(oneReady["status"], 0);
    EXPECT_FALSE(oneReady.contains("matchSecret"));

    const json bothReady = TestPlayer::Json(xyz.FlagReady());
    EXPECT_TRUE(bothReady["serverReady"]);
    EXPECT_TRUE(bothReady["clientReady"]);
    EXPECT_EQ(bothReady["status"], 1);
    ASSERT_TRUE(bothReady["matchSecret"].is_string());
    EXPECT_EQ(bothReady["matchSecret"].get<std::string>().size(), 32u);

    // The host flagged first, when there was no match secret yet, so it picks the secret up
    // through a later check-in and must get the same value as its partner.
    const json seenByHost = TestPlayer::Json(abc.CheckIn());
    EXPECT_EQ(seenByHost["status"], 1);
    EXPECT_EQ(seenByHost["matchSecret"], bothReady["matchSecret"]);

    const json status = TestPlayer::Json(http_->Get("/"));
    EXPECT_EQ(status["lastTenMinutes"]["gamesPlayed"], 1);
    EXPECT_EQ(status["lastTwelveHours"]["gamesPlayed"], 1);
    EXPECT_EQ(status["lastTenMinutes"]["players"], 2);
}

TEST_P(MatchMakerTest, FlagReadyOnAMatchWithOneSeatTakenSetsNothing) {
    Start();
    TestPlayer abc = Player("abc");
    abc.CheckIn();
    const json alone = TestPlayer::Json(abc.FlagReady());
    // The reply still carries the match, with the flag left false. A flag kept from here would let
    // xyz's flag alone start the game.
    EXPECT_FALSE(alone["serverReady"]);
    TestPlayer xyz = Player("xyz");
    const json paired = TestPlayer::Json(xyz.CheckIn());
    EXPECT_FALSE(paired["serverReady"]) << "a ready flag must not carry over to a partner not yet seen";
}

TEST_P(MatchMakerTest, EveryRequestAfterTheFirstNeedsThePlayersSecret) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    abc.CheckIn();
    xyz.CheckIn();
    HttpClient& http = *http_;
    // Goes around TestPlayer, which adds its own secret, so that requests can carry none or a
    // wrong one.
    const auto post = [&](const char* path,
                          std::initializer_list<std::pair<std::string, std::string>> fields) {
        return http.PostForm(path, Form(fields)).status;
    };
    EXPECT_EQ(post("/check-in", {{"playerId", "abc"}, {"netcodeVersion", "1"}}), 403);
    // The secret of xyz is a real one but belongs to another id, so the check has to tie the
    // secret to the player.
    EXPECT_EQ(
        post("/check-in", {{"playerId", "abc"}, {"netcodeVersion", "1"}, {"playerSecret", xyz.Secret()}}),
        403);
    EXPECT_EQ(post("/flag-ready", {{"playerId", "abc"}}), 403);
    EXPECT_EQ(post("/flag-ready", {{"playerId", "abc"}, {"playerSecret", "0123"}}), 403);
    EXPECT_EQ(post("/leave-match", {{"playerId", "abc"}, {"playerSecret", xyz.Secret()}}), 403);

    // Sent with abc's real secret. Had the refused leave gone through, abc would no longer be
    // seated with xyz.
    const json unchanged = TestPlayer::Json(abc.CheckIn());
    EXPECT_EQ(SeatId(unchanged, "clientPlayer"), "xyz") << "refused requests must change nothing";
    EXPECT_FALSE(unchanged["serverReady"]);

    // An id that never checked in has no secret to fail: flag-ready finds no match to act on and
    // gives 409, while leaving has nothing left to do and gives 200.
    EXPECT_EQ(post("/flag-ready", {{"playerId", "nobody"}}), 409);
    EXPECT_EQ(post("/leave-match", {{"playerId", "nobody"}}), 200);
}

TEST_P(MatchMakerTest, LeavingFreesTheSeatAtOnce) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz"), next = Player("next");
    const json paired = TestPlayer::Json(abc.CheckIn());
    xyz.CheckIn();
    // Set so that the checks below can show the flag being dropped along with the partner.
    abc.FlagReady();
    EXPECT_EQ(xyz.Leave().status, 200);

    const json waiting = TestPlayer::Json(abc.CheckIn());
    EXPECT_NE(waiting["_id"], paired["_id"]) << "the staying player's client must see a different match";
    EXPECT_EQ(SeatId(waiting, "serverPlayer"), "abc");
    EXPECT_EQ(waiting["clientPlayer"], json::object());
    EXPECT_FALSE(waiting["serverReady"]);
    EXPECT_EQ(waiting["status"], 0);

    const json newPair = TestPlayer::Json(next.CheckIn());
    EXPECT_EQ(newPair["_id"], waiting["_id"]);
    EXPECT_EQ(SeatId(newPair, "clientPlayer"), "next");

    // The match of abc is full again with next, so xyz finds no free seat and opens its own, which
    // makes three active players.
    const json back = TestPlayer::Json(xyz.CheckIn());
    EXPECT_EQ(SeatId(back, "serverPlayer"), "xyz") << "a player who left searches anew";
    EXPECT_EQ(TestPlayer::Json(http_->Get("/active-player-count"))["activePlayers"], 3);
}

TEST_P(MatchMakerTest, LeavingAStartedGameEndsThePartnersSearchToo) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz"), next = Player("next");
    abc.CheckIn();
    xyz.CheckIn();
    abc.FlagReady();
    xyz.FlagReady();
    // The game has started by now. Leaving before that puts the partner back to waiting, as in the
    // test above; leaving afterwards takes both out, hence 0 active players.
    EXPECT_EQ(abc.Leave().status, 200);
    EXPECT_EQ(TestPlayer::Json(http_->Get("/"))["activePlayers"], 0);
    const json fresh = TestPlayer::Json(next.CheckIn());
    EXPECT_EQ(fresh["clientPlayer"], json::object()) << "nobody from the finished game waits to be paired";
}

// The takeover as it was done: the id read from a reply that shows it, claimed by another device once the
// owner's seat has expired.
TEST_P(MatchMakerTest, ASilentPlayerLosesItsSeatButNobodyElseTakesItsIdAndItIsLetBackIn) {
    Start({"--expire-seconds", "1"});
    TestPlayer abc = Player("abc"), xyz = Player("xyz");
    abc.CheckIn();
    xyz.CheckIn();

    const json paired = TestPlayer::Json(abc.CheckIn());
    ASSERT_EQ(SeatId(paired, "clientPlayer"), "xyz");
    json seen = paired;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Only abc checks in here, about every 100 ms, which keeps its own seat from expiring after 1
    // s while xyz stays silent. The 15 s limit turns a seat that is never freed into a failure
    // instead of an endless loop.
    while (SeatId(seen, "clientPlayer") == "xyz" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        seen = TestPlayer::Json(abc.CheckIn());
    }
    EXPECT_EQ(seen["clientPlayer"], json::object());
    EXPECT_EQ(SeatId(seen, "serverPlayer"), "abc");
    EXPECT_NE(seen["_id"], paired["_id"]);
    EXPECT_EQ(seen["status"], 0);

    const std::string stolenId = SeatId(paired, "clientPlayer");
    // As long as a real secret, so its length can't be the reason for the refusal.
    const std::string madeUp(32, 'a');
    for (const auto& secret : {std::string(), madeUp}) {
        const auto fields = [&](bool version) {
            std::string form = Form({{"playerId", stolenId}});
            form += version ? "&netcodeVersion=1" : "";
            // An empty secret leaves the field out, so the loop covers both a missing secret and a
            // wrong one.
            return secret.empty() ? form : form + '&' + Form({{"playerSecret", secret}});
        };
        EXPECT_EQ(http_->PostForm("/check-in", fields(true)).status, 403) << "secret \"" << secret << '"';
        EXPECT_EQ(http_->PostForm("/flag-ready", fields(false)).status, 403);
        EXPECT_EQ(http_->PostForm("/leave-match", fields(false)).status, 403);
    }

    const json back = TestPlayer::Json(xyz.CheckIn());
    ASSERT_TRUE(back.is_object()) << "the late owner, with its own secret, is let back in";
    EXPECT_FALSE(back.contains("playerSecret")) << "and keeps its secret";
    EXPECT_EQ(back["_id"], seen["_id"]);
    EXPECT_EQ(SeatId(back, "clientPlayer"), "xyz");
}

TEST_P(MatchMakerTest, AnIdIsFreeToClaimOnceItsClaimRunsOut) {
    // The seat expires after 1 s and the claim on the id after 2 s, so the id stays bound for a
    // while after its player has gone. The limit on failed checks is raised because the newcomer
    // polls every 300 ms and could fail some 66 times in 20 s.
    Start({"--expire-seconds", "1", "--claim-seconds", "2", "--failed-secret-checks-per-minute-per-id",
           "1000"});
    TestPlayer owner = Player("owner");
    ASSERT_EQ(owner.CheckIn().status, 200);
    TestPlayer newcomer = Player("owner");
    HttpResult claimed = newcomer.CheckIn();
    EXPECT_EQ(claimed.status, 403) << "still bound to the owner's secret";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Refused attempts must not renew the claim, or this loop would itself keep the id bound until
    // the deadline.
    while (claimed.status == 403 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        claimed = newcomer.CheckIn();
    }
    EXPECT_EQ(claimed.status, 200);
    EXPECT_TRUE(TestPlayer::Json(claimed).contains("playerSecret"));
    EXPECT_EQ(owner.CheckIn().status, 403) << "the old secret no longer speaks for the id";
}

TEST_P(MatchMakerTest, StatusActivePlayerCountAndTimeOfDay) {
    Start();
    TestPlayer abc = Player("abc"), xyz = Player("xyz"), gone = Player("gone");
    abc.CheckIn();
    xyz.CheckIn();
    gone.CheckIn();
    gone.Leave();

    // Parsed as ordered_json to keep the keys in the order of the reply; plain json sorts them,
    // and the comparison with keys below would mean nothing.
    const auto status = nlohmann::ordered_json::parse(http_->Get("/").body, nullptr, false);
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status["serverVersion"], SIXDICE_PROJECT_VERSION);
    EXPECT_TRUE(status["currentDateTime"].is_string());
    EXPECT_EQ(status["activePlayers"], 2);
    EXPECT_EQ(status["lastTenMinutes"]["players"], 3);
    EXPECT_EQ(status["lastTwelveHours"]["players"], 3);
    EXPECT_EQ(status["lastTwelveHours"]["gamesPlayed"], 0);
    const std::vector<std::string> keys = {"serverVersion", "currentDateTime", "dayOfTheWeek",
                                           "activePlayers", "lastTenMinutes",  "lastTwelveHours"};
    std::vector<std::string> order;
    for (const auto& [key, value] : status.items()) {
        order.push_back(key);
    }
    EXPECT_EQ(order, keys);
    EXPECT_EQ(TestPlayer::Json(http_->Get("/active-player-count"))["activePlayers"], 2);

    const json now = TestPlayer::Json(http_->Get("/api/json/utc/now"));
    const std::set<std::string> days = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    EXPECT_TRUE(days.contains(now["dayOfTheWeek"].get<std::string>())) << now;
    EXPECT_EQ(now["dayOfTheWeek"].get<std::string>(), status["dayOfTheWeek"].get<std::string>());
    EXPECT_EQ(now["utcOffset"], "00:00:00");
    EXPECT_EQ(now["currentDateTime"].get<std::string>().size(), std::string("2026-12-25T00:11:42Z").size());
}

TEST_P(MatchMakerTest, MalformedRequestsAreRefusedWithAOneLineReason) {
    Start();
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        int status;
    };
    // One character over the limit; an id of 64 is accepted at the end of this test.
    const std::string longId(65, 'a');
    // In the ids, %0A decodes to a line break, %C3%A9 to a non-ASCII letter, and %2 is an
    // incomplete escape. 99999999999 doesn't fit in 32 bits. The 5000-byte field makes an
    // otherwise valid body too large, hence 413. A known path with the wrong method gives 405, but
    // a trailing slash makes it an unknown path, hence 404.
    const std::vector<Case> cases = {
        {"POST", "/check-in", "netcodeVersion=1", 400},
        {"POST", "/check-in", "playerId=&netcodeVersion=1", 400},
        {"POST", "/check-in", "playerId=abc", 400},
        {"POST", "/check-in", "playerId=abc&netcodeVersion=one", 400},
        {"POST", "/check-in", "playerId=abc&netcodeVersion=1.5", 400},
        {"POST", "/check-in", "playerId=abc&netcodeVersion=-1", 400},
        {"POST", "/check-in", "playerId=abc&netcodeVersion=99999999999", 400},
        {"POST", "/check-in", "playerId=" + longId + "&netcodeVersion=1", 400},
        {"POST", "/check-in", "playerId=a%0Ab&netcodeVersion=1", 400},
        {"POST", "/check-in", "playerId=a%C3%A9&netcodeVersion=1", 400},
        {"POST", "/check-in", "playerId=a%2&netcodeVersion=1", 400},
        {"POST", "/check-in", "playerId=a&playerId=b&netcodeVersion=1", 400},
        {"POST", "/flag-ready", "", 400},
        {"POST", "/leave-match", "player=abc", 400},
        {"POST", "/check-in", "playerId=abc&netcodeVersion=1&x=" + std::string(5000, 'x'), 413},
        {"GET", "/check-in", "", 405},
        {"PUT", "/", "", 405},
        {"POST", "/", "", 405},
        {"GET", "/nothing-here", "", 404},
        {"GET", "/check-in/", "", 404},
    };
    for (const Case& c : cases) {
        // A new connection for each case, so a refusal that ends the connection can't disturb the
        // next one.
        HttpClient http(server_->Port());
        const HttpResult result = http.Send(c.method, c.path, "application/x-www-form-urlencoded", c.body);
        EXPECT_EQ(result.status, c.status) << c.method << ' ' << c.path << ' ' << c.body.substr(0, 80);
        // An empty body would pass the next check, since find gives npos and size() - 1 wraps to
        // the same value.
        ASSERT_FALSE(result.body.empty());
        EXPECT_EQ(result.body.find('\n'), result.body.size() - 1) << "one line: " << result.body;
    }
    EXPECT_EQ(TestPlayer::Json(http_->Get("/"))["activePlayers"], 0) << "nothing refused was stored";
    const std::string playerWithSixtyFour(64, 'p');
    EXPECT_EQ(Player(playerWithSixtyFour).CheckIn().status, 200);
    // Space and ~ are the two ends of printable ASCII, so this tries the accepted range at its
    // edges.
    EXPECT_EQ(Player("with space and ~!").CheckIn().status, 200);
}

TEST_P(MatchMakerTest, KeepsConnectionsAliveAndTimesOutASlowClient) {
    Start({"--request-timeout-seconds", "0.3"});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(http_->Get("/").status, 200);
    }

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Announces 30 bytes of body but sends only the 9 of "playerId=", which leaves the server
    // waiting for 21 more.
    const std::string half = "POST /check-in HTTP/1.1\r\nHost: x\r\nContent-Length: 30\r\n\r\nplayerId=";
    ASSERT_EQ(write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    // Bounds the read at 10 s, far above the 0.3 s request timeout, so a server that never closes
    // fails the test instead of hanging it.
    timeval wait{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A read of 0 is an orderly close, and an error such as a reset counts too. EAGAIN or
    // EWOULDBLOCK means the receive timeout ran out with the connection still open.
    const bool closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    EXPECT_TRUE(closed) << "the server must close a connection whose request never completes";
    close(fd);
    EXPECT_EQ(http_->Get("/").status, 200) << "the server goes on serving";
}

// Runs the tests above once per store, which holds both stores to the same behaviour.
INSTANTIATE_TEST_SUITE_P(Stores, MatchMakerTest, ::testing::Values(StoreKind::Memory, StoreKind::Redis),
                         StoreName);

}  // namespace
}  // namespace sixdice::testing
