/*
 * Drives the server status poller, the two displays fed by it, the relay matchmaker and the
 * relay's HTTP service without a network. Outgoing web requests pile up in a scripted client and
 * relay calls in a fake service; a test answers them by hand, ticks the scene where the answer is
 * handled on a frame, then checks state, texts and the next request. Time moves only through those
 * ticks, so polling intervals are counted in frames. The fixture puts the HTTP client, addresses
 * and relay hooks in place before a test adds its own components.
 */
#include <gtest/gtest.h>

#include "net/EnvironmentSO.h"
#include "net/InternetMatchMaker.h"
#include "net/MatchMakerStatus.h"
#include "net/MyMatchMaker.h"
#include "net/NetworkGameManager.h"
#include "net/RelayHttpMatchService.h"
#include "net/ServerStatus.h"
#include "net/ServerStatusUI.h"
#include "platform/core/Clock.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/TextLabel.h"
#include "support/FakeRelayMatchService.h"
#include "support/ScriptedHttpClient.h"

namespace sixdice::test {
namespace {

// A networking entity on a manual clock with scripted web answers.
class Networking : public ::testing::Test {
public:
    void SetUp() override {
        // The current client is a static setting shared by the whole process, so it is installed
        // before any component can send and taken back in TearDown, before the fixture's client is
        // destroyed.
        HttpClient::SetCurrent(&http);
        environment.matchMakerUri = "http://mm.test/";
        environment.matchMakerPort = 8080;
        entity = &scene.CreateEntity("Networking");
        manager = &entity->AddComponent<NetworkGameManager>();
        manager->relayService = &relay;
        // The endpoint is ignored and a NullTransport returned, so a match can be created or
        // joined with whatever endpoint the test's MatchInfo holds, even an empty one.
        manager->relayTransportFactory = [](const RelayEndpoint&) {
            return std::make_unique<NullTransport>();
        };
        entity->AddComponent<EnvironmentStore>().environment = &environment;
    }
    void TearDown() override { HttpClient::SetCurrent(nullptr); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Tick();
        }
    }

    // The scene is constructed from the clock, so the clock must be declared first. At 1/60 s a
    // step, 60 ticks make one second.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    ScriptedHttpClient http;
    FakeRelayMatchService relay;
    EnvironmentSO environment;
    Entity* entity = nullptr;
    NetworkGameManager* manager = nullptr;
};

TEST_F(Networking, TheStatusPollerKeepsTheLastGoodAnswerAndPollsOnAfterErrors) {
    auto& status = entity->AddComponent<ServerStatus>();
    auto& label = scene.CreateEntity("Online").AddComponent<ui2d::TextLabel>();
    auto& ui = label.GetEntity().AddComponent<ServerStatusUI>();
    ui.serverStatus = &status;
    ui.activePlayersText = &label;
    // The first request goes out on the first frame, without waiting for a polling interval.
    Frames(1);
    EXPECT_EQ(label.text, "") << "no count before the service gave one";
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].request->Url(), "http://mm.test:8080/");
    EXPECT_EQ(http.sent[0].request->Method(), "GET");
    LogCapture log;
    http.sent[0].request->Complete(
        200,
        R"({"serverVersion":"1","dayOfTheWeek":"Friday","activePlayers":1,"lastTenMinutes":{"players":3}})");
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ServerStatus returned 200"));
    EXPECT_EQ(status.serverStatusResponse.activePlayers, 1);
    EXPECT_EQ(status.serverStatusResponse.lastTenMinutes.players, 3);
    EXPECT_EQ(label.text, "1 Players Online") << "no singular form here";
    // The rows build on each other: activeAfter is the stored count, which a failed poll leaves as
    // the row before set it, while the label changes at once. The 503 row carries a count of 9
    // that must not be taken over. In the last row the answer is valid JSON without a count, so it
    // is a success that replaces 4 with 0.
    const struct {
        const char* name;
        std::function<void(HttpRequest&)> answer;
        int activeAfter;
        // Without an answer the count would be an old one: the label says the service is out of reach,
        // until it gives a count again.
        const char* label;
    } cases[] = {
        {"networkError", [](HttpRequest& r) { r.Fail("Connection refused"); }, 1,
         ServerStatusUI::SERVICE_UNREACHABLE_TEXT},
        {"good", [](HttpRequest& r) { r.Complete(200, R"({"activePlayers":2})"); }, 2, "2 Players Online"},
        {"serverError", [](HttpRequest& r) { r.Complete(503, R"({"activePlayers":9})"); }, 2,
         ServerStatusUI::SERVICE_UNREACHABLE_TEXT},
        {"notJson", [](HttpRequest& r) { r.Complete(200, "<html>"); }, 2,
         ServerStatusUI::SERVICE_UNREACHABLE_TEXT},
        {"wrongType", [](HttpRequest& r) { r.Complete(200, R"({"activePlayers":"many"})"); }, 2,
         ServerStatusUI::SERVICE_UNREACHABLE_TEXT},
        {"oversized", [](HttpRequest& r) { r.CompleteOversized(200); }, 2,
         ServerStatusUI::SERVICE_UNREACHABLE_TEXT},
        {"good", [](HttpRequest& r) { r.Complete(200, R"({"activePlayers":4})"); }, 4, "4 Players Online"},
        {"noCount", [](HttpRequest& r) { r.Complete(200, R"({"serverVersion":"2"})"); }, 0,
         "0 Players Online"},
    };
    // Starts at 1 for the request already answered above.
    size_t asked = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 601 frames at 1/60 s are just over ten seconds. With the two frames after each answer a
        // round takes 603, near enough to the interval's 600 that each of the eight rounds sees
        // exactly one new request.
        Frames(601);
        ASSERT_EQ(http.sent.size(), asked + 1) << "one request every ten seconds";
        ++asked;
        c.answer(*http.sent.back().request);
        Frames(2);
        EXPECT_EQ(status.serverStatusResponse.activePlayers, c.activeAfter);
        EXPECT_EQ(label.text, c.label);
    }
    // The capture has been open since before the first answer, so it still holds the line logged
    // in the networkError row.
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Network Error: [GET] \"http://mm.test:8080/\"; Connection refused"));
}

TEST_F(Networking, TheMenuIndicatorFollowsTheSearchAndTheCount) {
    auto& status = entity->AddComponent<ServerStatus>();
    auto& matchMaker = entity->AddComponent<MyMatchMaker>();
    Entity& image = scene.CreateEntity("StatusImage");
    auto& label = scene.CreateEntity("ActivePlayers").AddComponent<ui2d::TextLabel>();
    Signal<> willMove;
    Signal<> atMenu;
    auto& indicator = scene.CreateEntity("Indicator").AddComponent<MatchMakerStatus>();
    indicator.myMatchMaker = &matchMaker;
    indicator.serverStatus = &status;
    indicator.statusImage = &image;
    indicator.activePlayersText = &label;
    // Two local signals play the camera, so the test decides when it leaves and when it is back at
    // the menu.
    indicator.cameraWillMove = &willMove;
    indicator.cameraDidMoveToMainMenu = &atMenu;
    Frames(1);
    EXPECT_FALSE(image.ActiveSelf());
    EXPECT_FALSE(label.GetEntity().ActiveSelf()) << "hidden while nobody is counted";
    // The image answers the matchmaker's signals directly, so these checks need no frame in
    // between. The signals are invoked by hand; no real search has to reach a full match or an
    // error.
    matchMaker.EnableMatchMaker();
    EXPECT_TRUE(image.ActiveSelf());
    matchMaker.m_MatchFull.Invoke();
    EXPECT_FALSE(image.ActiveSelf());
    matchMaker.m_MatchChanged.Invoke();
    EXPECT_TRUE(image.ActiveSelf());
    matchMaker.m_ServerError.Invoke();
    EXPECT_FALSE(image.ActiveSelf());
    for (const auto& [count, text] : {std::pair{1, "1 Active Player"}, std::pair{2, "2 Active Players"}}) {
        // Writes the count straight into the poller's last response, skipping the web. The label
        // reads it on the next frame and, unlike the online count's label, has a singular form.
        status.serverStatusResponse.activePlayers = count;
        Frames(1);
        EXPECT_TRUE(label.GetEntity().ActiveSelf());
        EXPECT_EQ(label.text, text);
    }
    willMove.Invoke();
    Frames(1);
    EXPECT_FALSE(label.GetEntity().ActiveSelf()) << "hidden while the camera travels";
    atMenu.Invoke();
    Frames(1);
    // The count is still 2 from the loop: the camera's return alone brings the label back, with no
    // new answer from the service.
    EXPECT_TRUE(label.GetEntity().ActiveSelf());
}

TEST_F(Networking, TheRelayListingCreatesWhenEmptyJoinsTheFirstOtherwiseAndCounts) {
    auto& listing = entity->AddComponent<InternetMatchMaker>();
    std::vector<size_t> listed;
    listing.m_MatchesListed.AddListener(
        [&](const std::vector<MatchInfoSnapshot>& matches) { listed.push_back(matches.size()); });
    int stopped = 0;
    listing.m_MatchMakerStopped.AddListener([&] { ++stopped; });
    Frames(1);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the name
    // starts with that prefix.
    EXPECT_EQ(listing.matchNameFilter.rfind("release.quickgame.", 0), 0u);
    EXPECT_EQ(InternetMatchMaker::GetMatchFilterName(true).rfind("dev.57128.", 0), 0u);
    listing.StopMatchMaker();
    EXPECT_EQ(stopped, 0) << "nothing to stop while the relay service is off";

    // Joining begins with a listing; whether to create or join is decided in its callback, which
    // the test calls by hand.
    listing.AutoJoinFirstGame();
    ASSERT_EQ(relay.lists.size(), 1u);
    EXPECT_EQ(relay.lists[0].pageSize, 5);
    EXPECT_TRUE(relay.lists[0].filterOutPrivate);
    EXPECT_EQ(relay.lists[0].nameFilter, listing.matchNameFilter);
    LogCapture log;
    relay.listCallbacks[0](false, "relay down", {});
    EXPECT_TRUE(relay.creates.empty()) << "a failed listing is not an empty one";
    // The same callback is called a second time, now with success and no matches, so the only
    // difference from the call before is the success flag.
    relay.listCallbacks[0](true, "", {});
    ASSERT_EQ(relay.creates.size(), 1u);
    // The match is created under the same name the listing filters by, so hosts and searchers meet
    // on one name.
    EXPECT_EQ(relay.creates[0].name, listing.matchNameFilter);
    MatchInfo created;
    created.networkId = 8;
    // A successful creation both starts the server and stores the match info in the manager.
    relay.createCallbacks[0](true, "", created);
    EXPECT_NE(manager->Server(), nullptr);
    EXPECT_EQ(manager->matchInfo.networkId, 8u);

    listing.StopMatchMaker();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(listing.matchMakerEnabled);
    EXPECT_FALSE(manager->IsNetworkActive());
    // Searching again after a stop starts over with a new listing, which is why the answer goes to
    // the newest callback. Two matches come back and only the first, 21, is joined.
    listing.AutoJoinFirstGame();
    MatchInfoSnapshot first;
    first.networkId = 21;
    MatchInfoSnapshot second;
    second.networkId = 22;
    relay.listCallbacks.back()(true, "", {first, second});
    ASSERT_EQ(relay.joins.size(), 1u);
    EXPECT_EQ(relay.joins[0].networkId, 21u);

    listing.FetchActiveGameCount();
    Frames(1);
    relay.listCallbacks.back()(true, "", {first});
    // Earlier listings may have been reported too, so only the latest entry is checked.
    EXPECT_EQ(listed.back(), 1u);
    EXPECT_FALSE(relay.running) << "counting stops the relay service again";
}

TEST_F(Networking, TheRelayServiceSpeaksTheRelaysJsonAndReadsItsReplies) {
    auto& service = entity->AddComponent<RelayHttpMatchService>();
    service.root = Url::Parse("http://relay.test:8090/");
    Frames(1);
    service.StartService();
    std::vector<std::string> outcomes;
    // Flattens an answer into "ok/no text id address:port token", so one comparison covers every
    // field. An empty text leaves two spaces after "ok", and a default MatchInfo reads "0 :0 "
    // with a trailing space.
    const auto matchAnswer = [&](bool ok, const std::string& text, const MatchInfo& info) {
        outcomes.push_back(std::string(ok ? "ok " : "no ") + text + " " + std::to_string(info.networkId) +
                           " " + info.endpoint.address + ":" + std::to_string(info.endpoint.port) + " " +
                           info.endpoint.token);
    };
    CreateMatchRequest create;
    create.name = "abcxyz";
    create.password = "pw";
    create.domain = 1;
    service.CreateMatch(create, matchAnswer);
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].request->Url(), "http://relay.test:8090/match/create");
    // Comparing parsed JSON ignores key order and spacing. Only name, password and domain were set
    // above; the other values are the request's defaults.
    EXPECT_EQ(nlohmann::json::parse(http.sent[0].json), nlohmann::json({{"name", "abcxyz"},
                                                                        {"size", 2},
                                                                        {"advertise", true},
                                                                        {"password", "pw"},
                                                                        {"publicAddress", ""},
                                                                        {"privateAddress", ""},
                                                                        {"eloScore", 0},
                                                                        {"domain", 1}}));
    // The id is 2^64 - 1 and travels as a string, because a reader that holds JSON numbers as
    // doubles would round it.
    http.sent[0].request->Complete(
        200,
        R"({"success":true,"text":"","networkId":"18446744073709551615","address":"127.0.0.1","port":7780,"token":"t0k"})");
    Frames(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], "ok  18446744073709551615 127.0.0.1:7780 t0k")
        << "a network id past 2^53 survives";

    // Unlisting sends the host token this device got at creation.
    bool unlisted = false;
    service.SetMatchAttributes(18446744073709551615ull, false, 1,
                               [&](bool ok, const std::string&) { unlisted = ok; });
    EXPECT_EQ(nlohmann::json::parse(http.sent.back().json)["token"], "t0k");
    http.sent.back().request->Complete(200, R"({"success":true,"text":""})");
    Frames(1);
    EXPECT_TRUE(unlisted);

    // A refusal passes on the relay's own text, even with status 400, while an unreadable or
    // incomplete reply gets a text of the service's own. A success without a token, or with port
    // 70000, above the 65535 limit, counts as a failure, and its id 5 does not leak out: the
    // outcome shows 0.
    const struct {
        const char* name;
        long code;
        const char* body;
        const char* outcome;
    } joins[] = {
        {"refused", 200, R"({"success":false,"text":"wrong password"})", "no wrong password 0 :0 "},
        {"malformed", 400, R"({"success":false,"text":"bad networkId"})", "no bad networkId 0 :0 "},
        {"notJson", 200, "<html>", "no the relay's reply was not understood 0 :0 "},
        {"noToken", 200, R"({"success":true,"text":"","networkId":"5","address":"h","port":1})",
         "no the relay's join reply lacks the match 0 :0 "},
        {"badPort", 200,
         R"({"success":true,"text":"","networkId":"5","address":"h","port":70000,"token":"t"})",
         "no the relay's join reply lacks the match 0 :0 "},
        {"joined", 200, R"({"success":true,"text":"","networkId":"5","address":"h","port":7,"token":"c"})",
         "ok  5 h:7 c"},
    };
    for (const auto& c : joins) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the size check proves that one request gives exactly one
        // answer.
        outcomes.clear();
        JoinMatchRequest join;
        join.networkId = 5;
        service.JoinMatch(join, matchAnswer);
        EXPECT_EQ(nlohmann::json::parse(http.sent.back().json)["networkId"], "5");
        http.sent.back().request->Complete(c.code, c.body);
        Frames(1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], c.outcome);
    }

    // A relay that cannot be reached says so, apart from one that answers no.
    outcomes.clear();
    service.JoinMatch({}, matchAnswer);
    http.sent.back().request->Fail("Connection refused");
    Frames(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], "no unreachable: Connection refused 0 :0 ");
    // The "unreachable: " prefix in the text is what tells the two kinds of failure apart, so
    // changing that wording also changes what callers can detect.
    EXPECT_TRUE(RelayMatchService::IsUnreachable("unreachable: Connection refused"));
    EXPECT_FALSE(RelayMatchService::IsUnreachable("wrong password"));

    std::vector<MatchInfoSnapshot> found;
    service.ListMatches({}, [&](bool, const std::string&, const std::vector<MatchInfoSnapshot>& matches) {
        found = matches;
    });
    // Of the three entries only the one with the id as the string "7" is kept. The number 7 is
    // skipped just like the missing id, and neither spoils the rest of the list.
    http.sent.back().request->Complete(
        200,
        R"({"success":true,"text":"","matches":[{"networkId":"7","name":"n","isPrivate":true},{"networkId":7},{"name":"x"}]})");
    Frames(1);
    ASSERT_EQ(found.size(), 1u) << "entries without a readable id are skipped";
    EXPECT_TRUE(found[0].isPrivate);

    // Stopped: an answer still on its way reaches nobody.
    outcomes.clear();
    JoinMatchRequest join;
    service.JoinMatch(join, matchAnswer);
    // The stop must come between the request and its answer. The reply itself is a valid join, the
    // same as in the "joined" row, so only the stop can keep the callback from running.
    service.StopService();
    http.sent.back().request->Complete(
        200, R"({"success":true,"text":"","networkId":"5","address":"h","port":7,"token":"c"})");
    Frames(2);
    EXPECT_TRUE(outcomes.empty());
}

}  // namespace
}  // namespace sixdice::test
