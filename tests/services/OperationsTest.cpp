// What an operator sees of both services: health, readiness, metrics, the JSON log, the drain on SIGTERM,
// settings from three sources, the descriptor limit and the connection caps.
#include "services/MatchMakerHarness.h"
#include "services/PrometheusText.h"
#include "services/RawConnection.h"
#include "services/RelayHarness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace sixdice::testing {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

// Every scrape is itself an HTTP request on the caller's connection, so it shows up in the request
// metrics it reads. A bad status or unreadable text marks the test as failed but does not stop it:
// the caller gets an empty list, on which MetricSum gives 0.
std::vector<MetricSample> Scrape(HttpClient& http) {
    const HttpResult result = http.Get("/metrics");
    EXPECT_EQ(result.status, 200);
    auto samples = ParsePrometheusText(result.body);
    EXPECT_TRUE(samples) << "not Prometheus text:\n" << result.body;
    return samples.value_or(std::vector<MetricSample>{});
}

// Sends a known mix of requests over one connection, then checks a single scrape against that mix.
// A request added above the scrape changes several expected numbers at once: the route counts, the
// duration count and perhaps the store count.
TEST(OperationsTest, MetricsCountRequestsByRouteAndStatusAndTimeThemAndTheStore) {
    MatchMakerServer server(StoreKind::Memory);
    ASSERT_TRUE(server.Up());
    HttpClient http(server.Port());
    std::vector<TestPlayer> players = {{http, "m1"}, {http, "m2"}, {http, "m3"}};
    for (TestPlayer& player : players) {
        ASSERT_EQ(player.CheckIn().status, 200);
    }
    // m1 is already checked in and this form carries no playerSecret, so it is refused. The store
    // still has to be asked, which matters for its count of 4 below.
    EXPECT_EQ(http.PostForm("/check-in", Form({{"playerId", "m1"}, {"netcodeVersion", "1"}})).status, 403);
    // Without a playerId the form is turned down before any store call, so it raises the HTTP
    // counts only.
    EXPECT_EQ(http.PostForm("/check-in", Form({{"netcodeVersion", "1"}})).status, 400);
    EXPECT_EQ(http.Get("/no/such/path").status, 404);
    EXPECT_EQ(http.Get("/healthz").status, 200);
    // The gauges for players and matches are checked below, so the scrape waits until the server
    // has reported three players held.
    ASSERT_TRUE(server.Process().WaitForLine(R"("event":"holdings","players":3)"));

    const auto samples = Scrape(http);
    struct Count {
        std::string route;
        std::string status;
        double requests;
    };
    // The unknown path is expected under the route "other", so that made-up paths cannot add label
    // values without end.
    for (const Count& c : std::vector<Count>{{"/check-in", "200", 3},
                                             {"/check-in", "403", 1},
                                             {"/check-in", "400", 1},
                                             {"other", "404", 1},
                                             {"/healthz", "200", 1}}) {
        EXPECT_EQ(
            MetricSum(samples, "sixdice_http_requests_total", {{"route", c.route}, {"status", c.status}}),
            c.requests)
            << c.route << ' ' << c.status;
    }
    EXPECT_FALSE(HasMetric(samples, "sixdice_http_requests_total", {{"route", "/no/such/path"}}))
        << "an unknown path is never a label of its own";
    // Refused requests are timed too: 3 accepted, 1 with status 403 and 1 with status 400 make 5.
    EXPECT_EQ(MetricSum(samples, "sixdice_http_request_duration_seconds_count", {{"route", "/check-in"}}), 5);
    // In a Prometheus histogram the +Inf bucket holds every observation, so it has to equal the
    // count above.
    EXPECT_EQ(MetricSum(samples, "sixdice_http_request_duration_seconds_bucket",
                        {{"route", "/check-in"}, {"le", "+Inf"}}),
              5);
    EXPECT_GT(MetricSum(samples, "sixdice_http_request_duration_seconds_sum", {{"route", "/check-in"}}), 0);
    // Buckets are cumulative.
    double previous = 0;
    // The parser keeps the order of the lines, so this walks the buckets as the server wrote them,
    // and each must be at least as large as the one before it.
    for (const MetricSample& sample : samples) {
        if (sample.name == "sixdice_http_request_duration_seconds_bucket" &&
            sample.labels.at("route") == "/check-in") {
            EXPECT_GE(sample.value, previous);
            previous = sample.value;
        }
    }
    // Three accepted check-ins and the one refused with 403 make 4.
    EXPECT_EQ(MetricSum(samples, "sixdice_store_request_duration_seconds_count", {{"operation", "check_in"}}),
              4)
        << "the malformed check-in never reached the store";
    // MetricSum also gives 0 when no such sample exists, so this holds whether or not the server
    // writes the metric before the first error.
    EXPECT_EQ(MetricSum(samples, "sixdice_store_errors_total"), 0);
    EXPECT_EQ(MetricSum(samples, "sixdice_store_up"), 1);
    EXPECT_EQ(MetricSum(samples, "sixdice_matchmaker_players"), 3);
    EXPECT_EQ(MetricSum(samples, "sixdice_matchmaker_matches"), 2)
        << "m1 and m2 share one, m3 waits in another";
    // Everything above went through the one HttpClient, whose connection is still open during the
    // scrape.
    EXPECT_EQ(MetricSum(samples, "sixdice_http_connections"), 1);
    EXPECT_EQ(MetricSum(samples, "sixdice_http_requests_in_flight"), 1) << "the scrape itself";
}

// Liveness must not depend on the store, while readiness must. All three services are first
// checked in good health, then Redis is stopped under the one that uses it and the same two paths
// are asked again.
TEST(OperationsTest, HealthIsAliveWhileReadinessFollowsTheStore) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    // Declared after the Redis it uses, so it is destroyed first and never outlives it.
    MatchMakerServer onRedis(StoreKind::Redis, {}, &redis);
    MatchMakerServer inMemory(StoreKind::Memory);
    RelayServer relay;
    ASSERT_TRUE(onRedis.Up() && inMemory.Up() && relay.Up());
    HttpClient redisHttp(onRedis.Port());
    HttpClient memoryHttp(inMemory.Port());
    struct Case {
        const char* what;
        HttpClient& http;
    };
    for (const Case& c :
         std::vector<Case>{{"redis", redisHttp}, {"memory", memoryHttp}, {"relay", relay.Http()}}) {
        const HttpResult alive = c.http.Get("/healthz");
        EXPECT_EQ(alive.status, 200) << c.what;
        EXPECT_EQ(alive.body, "alive\n") << c.what;
        const HttpResult ready = c.http.Get("/readyz");
        EXPECT_EQ(ready.status, 200) << c.what;
        EXPECT_EQ(ready.body, "ready\n") << c.what;
        // A known path with the wrong method gives 405, not the 404 of an unknown path.
        EXPECT_EQ(c.http.Send("POST", "/healthz", "text/plain", "").status, 405) << c.what;
    }

    redis.Stop();
    EXPECT_EQ(redisHttp.Get("/healthz").status, 200) << "the process is alive without its store";
    const HttpResult notReady = redisHttp.Get("/readyz");
    EXPECT_EQ(notReady.status, 503);
    EXPECT_EQ(notReady.body, "match store unavailable\n");
    // Scrape expects a 200, so this also checks that metrics can still be read while the store is
    // down.
    const auto samples = Scrape(redisHttp);
    EXPECT_EQ(MetricSum(samples, "sixdice_store_up"), 0);
    // The failed store call is counted under the operation "status". The check is a lower bound
    // because more than one such call may have failed by now.
    EXPECT_GE(MetricSum(samples, "sixdice_store_errors_total", {{"operation", "status"}}), 1);
    EXPECT_TRUE(onRedis.Process().WaitForEvent("store_error"));
}

// Drives the server through check-ins, a started match, two refusals and a clean stop, then reads
// its whole output line by line. The secrets are collected on the way, so that each can be
// searched for in every line.
TEST(OperationsTest, TheLogIsOneJsonObjectPerLineWithTimeLevelAndEventAndHoldsNoSecret) {
    MatchMakerServer server(StoreKind::Memory);
    ASSERT_TRUE(server.Up());
    HttpClient http(server.Port());
    TestPlayer host(http, "log-host");
    TestPlayer client(http, "log-client");
    ASSERT_EQ(host.CheckIn().status, 200);
    ASSERT_EQ(client.CheckIn().status, 200);
    ASSERT_EQ(host.FlagReady().status, 200);
    // The host flagged ready first, so the client's reply is the one expected to carry the match
    // secret.
    const json ready = TestPlayer::Json(client.FlagReady());
    ASSERT_TRUE(ready.contains("matchSecret"));
    const std::string matchSecret = ready["matchSecret"];
    // The wrong secret is a fixed text so that the log can be searched for it too: a refused value
    // must stay out of the log just like a valid one.
    EXPECT_EQ(
        http.PostForm(
                "/check-in",
                Form({{"playerId", "log-host"}, {"netcodeVersion", "1"}, {"playerSecret", "a-wrong-secret"}}))
            .status,
        403);
    EXPECT_EQ(http.Send("DELETE", "/check-in", "", "").status, 405);
    // "holdings" is among the events required below, so the server must have logged it before it
    // is stopped.
    ASSERT_TRUE(server.Process().WaitForLine(R"("event":"holdings","players":2)"));
    // Stopping comes before reading the output: only then is the log complete, with the draining,
    // drained and stopped events in it.
    EXPECT_EQ(server.Process().Stop(), 0);

    // The whole string has to match, with exactly three digits of fraction and a final Z: a time
    // ending in 04:05.678Z passes, one ending in 04:05Z does not.
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    std::set<std::string> events;
    std::istringstream lines(server.Process().Output());
    std::string line;
    while (std::getline(lines, line)) {
        // The last argument turns exceptions off: a line that is not JSON gives a discarded value,
        // which is not an object, so the next check fails and shows the line.
        const json entry = json::parse(line, nullptr, false);
        ASSERT_TRUE(entry.is_object()) << line;
        ASSERT_TRUE(entry["time"].is_string() && std::regex_match(entry["time"].get<std::string>(), time))
            << line;
        EXPECT_TRUE(entry["level"] == "info" || entry["level"] == "warning" || entry["level"] == "error")
            << line;
        EXPECT_EQ(entry["service"], "sixdice-server") << line;
        ASSERT_TRUE(entry["event"].is_string()) << line;
        events.insert(entry["event"]);
        for (const std::string& secret :
             {host.Secret(), client.Secret(), matchSecret, std::string("a-wrong-secret")}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the log: " << line;
        }
    }
    // Only presence is checked, not order, and further events in the log do no harm.
    for (const char* event :
         {"fd_limit", "listening", "holdings", "http_refused", "draining", "drained", "stopped"}) {
        EXPECT_TRUE(events.contains(event)) << event;
    }
    // The process has ended by now, so this finds the event in the output it left behind. The
    // second argument picks the 403 out from the 405 refusal.
    const auto refused = server.Process().WaitForEvent("http_refused", R"("status":403)");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["route"], "/check-in");
    EXPECT_EQ((*refused)["level"], "warning");
    EXPECT_EQ((*refused)["reason"], "playerSecret missing or wrong for this playerId");
    EXPECT_TRUE(server.Process().WaitForEvent("http_refused", R"("status":405)"));
}

// One server holds a port, and then each of the two programs is started on that same address. Both
// must name the address in an error event and end by themselves with exit code 1.
TEST(OperationsTest, AServiceThatCannotListenSaysWhyInItsLogAndExitsWithOne) {
    MatchMakerServer holder(StoreKind::Memory);
    ASSERT_TRUE(holder.Up());
    const std::string taken = "127.0.0.1:" + std::to_string(holder.Port());
    // The relay's ENet address uses port 0, which lets the system choose a free one, so the HTTP
    // address is the only one that can clash.
    for (const auto& command : std::vector<std::vector<std::string>>{
             {SIXDICE_SERVER_BIN, "--listen", taken},
             {SIXDICE_RELAY_BIN, "--listen", taken, "--enet-listen", "127.0.0.1:0"}}) {
        ServiceProcess second(command);
        const auto failed = second.WaitForEvent("start_failed");
        ASSERT_TRUE(failed) << second.Output();
        EXPECT_EQ((*failed)["level"], "error");
        EXPECT_NE((*failed)["reason"].get<std::string>().find(taken), std::string::npos) << *failed;
        EXPECT_EQ(second.Stop(), 1);
    }
}

// Opens three connections that have each had one full reply and now sit idle. On SIGTERM the
// server must close them itself, as none of the clients will.
TEST(OperationsTest, SigtermClosesIdleKeepAlivesAndSaysWhatItDrained) {
    MatchMakerServer server(StoreKind::Memory);
    ASSERT_TRUE(server.Up());
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) {
        // Held by pointer because a RawConnection owns an io_context and cannot be moved when the
        // vector grows.
        idle.push_back(std::make_unique<RawConnection>(server.Port()));
        idle.back()->Write(GetRequest("/healthz"));
        // The reply is read to its end here; a byte of it left unread would make ClosedByServer
        // return false later.
        ASSERT_NE(idle.back()->ReadReply().find("200 OK"), std::string::npos);
    }
    kill(server.Process().Pid(), SIGTERM);
    // Each call blocks until the server ends that connection, so the drained event is looked for
    // only once all three are gone.
    for (auto& connection : idle) {
        EXPECT_TRUE(connection->ClosedByServer());
    }
    const auto drained = server.Process().WaitForEvent("drained");
    ASSERT_TRUE(drained);
    EXPECT_EQ((*drained)["connections"], 3);
    EXPECT_EQ((*drained)["leftOpen"], 0);
    EXPECT_EQ(server.Process().Stop(), 0);
}

// The order is what makes this test: pause Redis, send the check-in, see it in flight, signal, and
// only then read the reply. The store timeout of 20 s is far longer than the pause of 1.5 s, so
// the check-in ends with an answer and not a 503.
TEST(OperationsTest, ARequestTheStoreIsCarryingOutAtSigtermIsAnsweredBeforeTheExit) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Ready());
    MatchMakerServer server(StoreKind::Redis, {"--redis-timeout-seconds", "20"}, &redis);
    ASSERT_TRUE(server.Up());
    HttpClient watcher(server.Port());
    // Redis holds every command while paused: the check-in is in the store's hands when the signal comes.
    RawConnection redisControl(redis.Port());
    redisControl.Write("CLIENT PAUSE 1500\r\n");
    RawConnection inFlight(server.Port());
    inFlight.Write(CheckInRequest("drain-player"));
    // A scrape counts itself as 1 in flight, so 2 means the check-in is being carried out as well.
    // Signalling earlier could reach the server before it has read the request.
    while (MetricSum(Scrape(watcher), "sixdice_http_requests_in_flight") < 2) {
    }
    kill(server.Process().Pid(), SIGTERM);
    // Blocks until Redis resumes and the server, already draining, passes the answer on.
    const std::string reply = inFlight.ReadReply();
    EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;
    EXPECT_NE(reply.find("playerSecret"), std::string::npos) << reply;
    // The reply has to announce that the connection will not be kept, and the check after it sees
    // the server really close it.
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_TRUE(inFlight.ClosedByServer());
    const auto drained = server.Process().WaitForEvent("drained");
    ASSERT_TRUE(drained);
    EXPECT_GE((*drained)["busy"], 1) << "the check-in, and maybe the last scrape";
    EXPECT_GE((*drained)["answered"], 1);
    EXPECT_EQ((*drained)["leftOpen"], 0);
    EXPECT_EQ(server.Process().Stop(), 0) << server.Process().Output();
}

// Seats a host and a client through both halves of the relay: HTTP hands out a token for each, and
// JoinRelay trades the token for a role over ENet. After SIGTERM both must receive a disconnect
// that carries the relay's number, not just fall silent.
TEST(OperationsTest, RelaySigtermTellsEverySeatedPeerTheRelayIsGoing) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    const json created = relay.Create("going", "pw");
    ASSERT_EQ(created["success"], true);
    const json joined = relay.Join(created["networkId"], "pw");
    ASSERT_EQ(joined["success"], true);
    JoinedPeer host = JoinRelay(relay.EnetPort(), created["token"]);
    JoinedPeer client = JoinRelay(relay.EnetPort(), joined["token"]);
    ASSERT_EQ(host.role, "host");
    ASSERT_EQ(client.role, "client");
    kill(relay.Process().Pid(), SIGTERM);
    for (JoinedPeer* peer : {&host, &client}) {
        const auto gone = peer->peer->NextOf(ENET_EVENT_TYPE_DISCONNECT);
        ASSERT_TRUE(gone);
        // ENet delivers this number together with the disconnect event, so a peer can tell one
        // cause from another.
        EXPECT_EQ(gone->disconnectData, 3u);
    }
    const auto told = relay.Process().WaitForEvent("peers_disconnected");
    ASSERT_TRUE(told);
    EXPECT_EQ((*told)["peers"], 2);
    EXPECT_EQ(relay.Process().Stop(), 0);
}

// Produces exact amounts of each thing counted: one match, two joins, three forwarded packets and
// one refusal.
TEST(OperationsTest, RelayMetricsCountMatchesPeersTrafficAndRefusals) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    const json created = relay.Create("counted");
    const json joined = relay.Join(created["networkId"]);
    JoinedPeer host = JoinRelay(relay.EnetPort(), created["token"]);
    JoinedPeer client = JoinRelay(relay.EnetPort(), joined["token"]);
    ASSERT_EQ(client.role, "client");
    for (int i = 0; i < 3; ++i) {
        host.peer->Send(0, std::string(100, 'x'), true);
    }
    // ENet only queues a sent packet; the flush puts it on the wire without waiting for the host
    // to be serviced.
    host.peer->Flush();
    for (int i = 0; i < 3; ++i) {
        // Waiting for all three packets means that the relay has forwarded them before anything is
        // scraped.
        ASSERT_TRUE(client.peer->NextOf(ENET_EVENT_TYPE_RECEIVE, 0));
    }
    EnetTestPeer intruder;
    ASSERT_TRUE(intruder.Connect(relay.EnetPort()));
    // These 32 characters were never handed out as a token, so the relay disconnects the peer and
    // counts a refusal, not a join.
    intruder.Send(2, std::string(32, 'f'), true);
    intruder.Flush();
    ASSERT_TRUE(intruder.NextOf(ENET_EVENT_TYPE_DISCONNECT));
    ASSERT_TRUE(relay.Process().WaitForEvent("peer_refused", "unknown_or_used_token"));

    // The peer count is taken on the relay's own beat: scrape until it has seen both.
    std::vector<MetricSample> samples;
    do {
        samples = Scrape(relay.Http());
    } while (MetricSum(samples, "sixdice_relay_peers") != 2);
    // From here on the checks use the loop's last scrape, the first one to show both peers.
    EXPECT_EQ(MetricSum(samples, "sixdice_relay_matches"), 1);
    EXPECT_EQ(MetricSum(samples, "sixdice_relay_forwarded_packets_total"), 3);
    // Three payloads of 100 bytes, each forwarded to the one other peer. The intruder's 32 bytes
    // are not part of it.
    EXPECT_EQ(MetricSum(samples, "sixdice_relay_forwarded_bytes_total"), 300);
    EXPECT_EQ(MetricSum(samples, "sixdice_relay_joins_total"), 2);
    EXPECT_EQ(MetricSum(samples, "sixdice_relay_refusals_total", {{"reason", "unknown_or_used_token"}}), 1);
    EXPECT_EQ(MetricSum(samples, "sixdice_relay_refusals_total", {{"reason", "over_byte_budget"}}), 0);
    EXPECT_EQ(
        MetricSum(samples, "sixdice_http_requests_total", {{"route", "/match/create"}, {"status", "200"}}),
        1);
    const auto logged = relay.Process().WaitForEvent("peer_joined", R"("role":"client")");
    ASSERT_TRUE(logged);
    EXPECT_EQ((*logged)["match"], created["networkId"]);
    // The whole event is searched as text, so the token is found in whichever field it might
    // stand.
    EXPECT_EQ(logged->dump().find(joined["token"].get<std::string>()), std::string::npos);
}

}  // namespace
}  // namespace sixdice::testing
