/*
 * Drives the match-maker client through whole searches and checks what it sends, signals and logs,
 * then checks how the environment settings become service addresses. A match-maker test starts the
 * search, takes the latest request from the scripted HTTP client, completes it with a body of its
 * choice and ticks the scene so that the reply is handled. The relay's answers are given by
 * calling the callbacks the fake relay has stored. Waiting means ticking a manual clock, so thirty
 * seconds of silence cost no real time. The settings tests need no scene and work on an
 * EnvironmentSO of their own.
 */
#include "net/MyMatchMaker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/EnvironmentSO.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetWriter.h"
#include "platform/services/AppServices.h"
#include "support/FakeRelayMatchService.h"
#include "support/ScriptedHttpClient.h"

namespace sixdice::test {
namespace {

// Builds the body of a match-maker reply. A null player gives an empty object for that seat, which
// stands for a seat nobody has taken. The extra text holds bare JSON members without braces, such
// as a playerSecret or matchSecret pair.
std::string Reply(const std::string& id, const char* server, const char* client, bool serverReady,
                  bool clientReady, const std::string& extra = "") {
    nlohmann::json json = {{"_id", id},
                           {"netcodeVersion", 1},
                           {"serverReady", serverReady},
                           {"clientReady", clientReady},
                           {"status", 0}};
    json["serverPlayer"] =
        server ? nlohmann::json{{"playerId", server}, {"updated", "t"}} : nlohmann::json::object();
    json["clientPlayer"] =
        client ? nlohmann::json{{"playerId", client}, {"updated", "t"}} : nlohmann::json::object();
    std::string text = json.dump();
    if (!extra.empty()) {
        // The last character is the closing brace, so inserting at size() - 1 puts the extra
        // members inside the object: ..."status":0} becomes
        // ..."status":0,"playerSecret":"s3cret"}. The object already has members, so the leading
        // comma keeps the JSON valid.
        text.insert(text.size() - 1, "," + extra);
    }
    return text;
}

// One device's networking entity with the match-maker client, on a manual clock, talking to a
// scripted service and a fake relay.
class MatchMakerDevice : public ::testing::Test {
public:
    void SetUp() override {
        // Set before any component exists, so that even a request made in the first tick would go
        // to the scripted client.
        HttpClient::SetCurrent(&http);
        environment.matchMakerUri = "http://mm.test/api/";
        environment.matchMakerPort = 3000;
        Entity& networking = scene.CreateEntity("Networking");
        manager = &networking.AddComponent<NetworkGameManager>();
        manager->relayService = &relay;
        // The endpoint is ignored, so the host and port in a test's MatchInfo lead to no
        // connection. The test of the lost partner puts in a factory of its own to get a link that
        // carries data.
        manager->relayTransportFactory = [](const RelayEndpoint&) {
            return std::make_unique<NullTransport>();
        };
        networking.AddComponent<EnvironmentStore>().environment = &environment;
        matchMaker = &networking.AddComponent<MyMatchMaker>();
        // The first tick comes before the id is fixed, so nothing the components do in that frame
        // can replace "abc". The expected forms and the seat comparisons depend on that id.
        scene.Tick();
        matchMaker->uniqueIdentifier = "abc";
        for (const char* name :
             {"Enabled", "Disabled", "Full", "Ready", "Started", "Changed", "ServerError", "Recovered"}) {
            signals[name] = 0;
        }
        matchMaker->m_MatchMakerEnabled.AddListener([this] { ++signals["Enabled"]; });
        matchMaker->m_MatchMakerDisabled.AddListener([this] { ++signals["Disabled"]; });
        matchMaker->m_MatchFull.AddListener([this] { ++signals["Full"]; });
        matchMaker->m_MatchReady.AddListener([this] { ++signals["Ready"]; });
        matchMaker->m_MatchStarted.AddListener([this] { ++signals["Started"]; });
        matchMaker->m_MatchChanged.AddListener([this] { ++signals["Changed"]; });
        matchMaker->m_ServerError.AddListener([this] { ++signals["ServerError"]; });
        matchMaker->m_ServerRecovered.AddListener([this] { ++signals["Recovered"]; });
        // The texts are kept in order instead of counted. Tests compare the whole vector, so a
        // second failure text for the same search would be noticed too.
        matchMaker->m_MatchFailed.AddListener([this](const std::string& text) { failures.push_back(text); });
    }
    // The current client is a global pointer to a member of this fixture, so it must be cleared
    // before the fixture is destroyed.
    void TearDown() override { HttpClient::SetCurrent(nullptr); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Tick();
        }
    }
    // Turns a time into frames of 1/60 s and adds one, so that a timer of exactly that length has
    // run out despite rounding: Seconds(2.0) ticks 121 times, about 2.02 s.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0) + 1); }
    // Gives the newest request to the path. The reference is to the recorded request and not to
    // the local list, so a test can hold it while later requests go out. EXPECT is used because
    // gtest's ASSERT macros need a function that returns void.
    ScriptedHttpClient::Sent& Last(const std::string& path) {
        const auto sent = http.To(path);
        EXPECT_FALSE(sent.empty()) << path;
        return *sent.back();
    }
    // Completes the request and ticks twice, because the client handles a reply during the scene's
    // frames and not inside Complete. The two frames also count towards the next check-in's wait.
    void Answer(ScriptedHttpClient::Sent& sent, const std::string& body, long code = 200) {
        sent.request->Complete(code, body);
        Frames(2);
    }

    // The clock must stay declared before the scene, whose initializer takes it: members are
    // initialized in the order of their declaration.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    ScriptedHttpClient http;
    FakeRelayMatchService relay;
    EnvironmentSO environment;
    // Both pointers are borrowed: the components belong to the scene's entity and are set in
    // SetUp.
    NetworkGameManager* manager = nullptr;
    MyMatchMaker* matchMaker = nullptr;
    std::map<std::string, int> signals;
    std::vector<std::string> failures;
};

TEST_F(MatchMakerDevice, ChecksInEveryTwoSecondsWithTheRightFormsAndSendsItsSecretBack) {
    matchMaker->EnableMatchMaker();
    EXPECT_EQ(signals["Enabled"], 1);
    ASSERT_EQ(http.To("check-in").size(), 1u);
    ScriptedHttpClient::Sent& first = Last("check-in");
    EXPECT_EQ(first.request->Url(), "http://mm.test:3000/api/check-in");
    EXPECT_EQ(first.form, (FormFields{{"playerId", "abc"}, {"netcodeVersion", "1"}}));
    // The service hands out the secret in a reply; from then on the client must add it to each
    // form sent under this id, as the next check-in, the flag-ready and the leave-match show.
    Answer(first, Reply("m1", "abc", nullptr, false, false, R"("playerSecret":"s3cret")"));
    EXPECT_EQ(matchMaker->PlayerSecret("abc"), "s3cret");
    Seconds(2.0);
    ASSERT_EQ(http.To("check-in").size(), 2u);
    EXPECT_EQ(Last("check-in").form,
              (FormFields{{"playerId", "abc"}, {"netcodeVersion", "1"}, {"playerSecret", "s3cret"}}));
    matchMaker->PlayerFlagReady("abc");
    EXPECT_EQ(Last("flag-ready").form, (FormFields{{"playerId", "abc"}, {"playerSecret", "s3cret"}}));
    // The developer panel's mock client keeps a secret of its own, which never replaces ours.
    matchMaker->PlayerCheckIn(matchMaker->MockClientIdentifier());
    // The mock id is our own with "-C" added. Its first form has no secret, which shows that
    // secrets are looked up by player id and ours is not lent to another.
    EXPECT_EQ(ScriptedHttpClient::Field(Last("check-in"), "playerId"), "abc-C");
    EXPECT_FALSE(ScriptedHttpClient::Field(Last("check-in"), "playerSecret").has_value());
    Answer(Last("check-in"), Reply("m1", "abc", "abc-C", false, false, R"("playerSecret":"mock")"));
    EXPECT_EQ(matchMaker->PlayerSecret("abc"), "s3cret");
    matchMaker->PlayerFlagReady(matchMaker->MockClientIdentifier());
    EXPECT_EQ(ScriptedHttpClient::Field(Last("flag-ready"), "playerSecret"), "mock");
    matchMaker->DisableMatchMaker();
    EXPECT_EQ(Last("leave-match").form, (FormFields{{"playerId", "abc"}, {"playerSecret", "s3cret"}}));
    EXPECT_EQ(signals["Disabled"], 1);
    EXPECT_EQ(relay.stops, 0) << "the relay was never started";
    Seconds(6.0);
    // The three are the one sent on enabling, the one after two seconds and the mock client's. Six
    // more seconds would have made room for further ones had the schedule kept running.
    EXPECT_EQ(http.To("check-in").size(), 3u) << "no check-ins after the switch-off";
}

TEST_F(MatchMakerDevice, SignalsFollowTheSeatsAndReadiness) {
    matchMaker->EnableMatchMaker();
    Answer(Last("check-in"), Reply("m1", "abc", nullptr, false, false));
    EXPECT_EQ(signals["Changed"], 1);
    EXPECT_EQ(signals["Full"], 0);
    Seconds(2.0);
    // The match id is still m1, so filling the client seat does not count as a change of match:
    // Changed stays at 1 while Full goes up. Ready stays at 0 because only one of the two ready
    // flags is set.
    Answer(Last("check-in"), Reply("m1", "abc", "xyz", false, true));
    EXPECT_EQ(signals["Changed"], 1);
    EXPECT_EQ(signals["Full"], 1);
    EXPECT_EQ(signals["Ready"], 0);
    EXPECT_EQ(matchMaker->potentialMatch.MatchName(), "m1") << "the relay lists it: no player id in it";
    Seconds(2.0);
    Answer(Last("check-in"), Reply("m1", "abc", "xyz", false, true));
    EXPECT_EQ(signals["Full"], 2) << "every full reply raises it";
    matchMaker->PlayerFlagReady("abc");
    // A flag-ready reply goes through the same handling as a check-in reply. Both flags are now
    // true, so this one reply raises Full a third time, raises Ready and starts the set-up.
    Answer(Last("flag-ready"), Reply("m1", "abc", "xyz", true, true, R"("matchSecret":"pw")"));
    EXPECT_EQ(signals["Full"], 3);
    EXPECT_EQ(signals["Ready"], 1);
    EXPECT_TRUE(matchMaker->SetupStarted());
}

TEST_F(MatchMakerDevice, TheServerPlayerCreatesTheRelayMatchWithTheMatchSecretAndHostsIt) {
    matchMaker->EnableMatchMaker();
    // The client finds its role by looking for its own id in the seats. Here "abc" sits in the
    // server seat, so it creates the relay match, named after the match id and protected by the
    // match secret.
    Answer(Last("check-in"), Reply("m1", "abc", "xyz", true, true, R"("matchSecret":"pw")"));
    Frames(2);
    ASSERT_EQ(relay.creates.size(), 1u);
    EXPECT_EQ(relay.creates[0].name, "m1");
    EXPECT_EQ(relay.creates[0].size, 2u);
    EXPECT_TRUE(relay.creates[0].advertise);
    EXPECT_EQ(relay.creates[0].password, "pw");
    EXPECT_EQ(relay.creates[0].domain, 1);
    EXPECT_EQ(signals["Started"], 1);
    EXPECT_EQ(matchMaker->potentialMatch.status, PotentialMatchStatus::Hosting);
    // Taken as a baseline before the manual check-in below. That call adds exactly one, so a total
    // of checkIns + 1 after four more seconds proves that no scheduled check-in went out.
    const size_t checkIns = http.To("check-in").size();
    // A reply still on its way, and the next ones, set nothing up a second time.
    matchMaker->PlayerCheckIn("abc");
    Answer(Last("check-in"), Reply("m1", "abc", "xyz", true, true, R"("matchSecret":"pw")"));
    Seconds(4.0);
    EXPECT_EQ(relay.creates.size(), 1u);
    EXPECT_EQ(signals["Ready"], 1);
    EXPECT_EQ(http.To("check-in").size(), checkIns + 1) << "check-ins stop while the match is set up";
    MatchInfo match;
    match.networkId = 42;
    match.domain = 1;
    match.endpoint = {"127.0.0.1", 7780, "hosttoken"};
    // Plays the relay's answer to the create request. Only now does the manager start its server
    // and keep the match info, whose network id 42 is needed to destroy the match later.
    relay.createCallbacks[0](true, "", match);
    ASSERT_NE(manager->Server(), nullptr);
    EXPECT_EQ(manager->matchInfo.networkId, 42u);
    matchMaker->DisableMatchMaker();
    EXPECT_EQ(relay.destroyed, std::vector<std::uint64_t>{42}) << "the created match goes with the search";
}

TEST_F(MatchMakerDevice, TheClientPlayerListsByTheExactNameUntilFoundAndJoinsWithTheSecret) {
    // With this id the same kind of reply puts the device in the client seat, so it looks for the
    // host's match instead of creating one.
    matchMaker->uniqueIdentifier = "xyz";
    matchMaker->EnableMatchMaker();
    Answer(Last("check-in"), Reply("m1", "abc", "xyz", true, true, R"("matchSecret":"pw")"));
    Frames(2);
    ASSERT_EQ(relay.lists.size(), 1u);
    EXPECT_EQ(relay.lists[0].nameFilter, "m1");
    EXPECT_EQ(relay.lists[0].pageSize, 10);
    EXPECT_FALSE(relay.lists[0].filterOutPrivate);
    EXPECT_EQ(matchMaker->potentialMatch.status, PotentialMatchStatus::Joining);
    // An empty list means the host has not created the match yet, so the client asks again within
    // two seconds. The plain error given to the second list is retried in the same way; only an
    // error marked as unreachable ends the search at once, as the next test shows.
    relay.listCallbacks[0](true, "", {});
    Seconds(2.0);
    ASSERT_EQ(relay.lists.size(), 2u);
    relay.listCallbacks[1](false, "relay busy", {});
    Seconds(2.0);
    ASSERT_EQ(relay.lists.size(), 3u);
    MatchInfoSnapshot listed;
    listed.networkId = 42;
    listed.name = "m1";
    relay.listCallbacks[2](true, "", {listed});
    Frames(1);
    ASSERT_EQ(relay.joins.size(), 1u);
    EXPECT_EQ(relay.joins[0].networkId, 42u);
    EXPECT_EQ(relay.joins[0].password, "pw");
    // The status is already Playing although the join request has not been answered: the fake
    // still holds its callback.
    EXPECT_EQ(matchMaker->potentialMatch.status, PotentialMatchStatus::Playing);
    Seconds(4.0);
    EXPECT_EQ(relay.lists.size(), 3u) << "listing stops once the match is found";
}

TEST_F(MatchMakerDevice, AFailedOrSilentSetUpEndsTheSearchWithATextAndALeave) {
    // One way for a set-up to fail. The id in self picks the side, "abc" to host and "xyz" to
    // join, fail brings the failure about on the running fixture, and text is the one message the
    // player must get.
    struct Case {
        const char* name;
        const char* self;
        std::function<void(MatchMakerDevice&)> fail;
        const char* text;
    };
    const Case cases[] = {
        {"createRefused", "abc", [](MatchMakerDevice& d) { d.relay.createCallbacks[0](false, "full", {}); },
         MyMatchMaker::CREATE_FAILED},
        {"joinRefused", "xyz",
         [](MatchMakerDevice& d) {
             MatchInfoSnapshot listed;
             listed.networkId = 9;
             d.relay.listCallbacks[0](true, "", {listed});
             // The join request goes out in a frame after the list reply, so one tick is needed
             // before there is a join callback to call.
             d.Frames(1);
             d.relay.joinCallbacks[0](false, "wrong password", {});
         },
         MyMatchMaker::JOIN_FAILED},
        // Said at once, not after the wait for the other player.
        {"relayUnreachableOnCreate", "abc",
         [](MatchMakerDevice& d) {
             d.relay.createCallbacks[0](
                 false, std::string(RelayMatchService::UNREACHABLE) + "Connection refused", {});
         },
         MyMatchMaker::RELAY_UNREACHABLE},
        {"relayUnreachableOnList", "xyz",
         [](MatchMakerDevice& d) {
             d.relay.listCallbacks[0](false,
                                      std::string(RelayMatchService::UNREACHABLE) + "Connection refused", {});
         },
         MyMatchMaker::RELAY_UNREACHABLE},
        {"hostNeverCreates", "xyz", [](MatchMakerDevice& d) { d.Seconds(31.0); },
         MyMatchMaker::SETUP_TIMED_OUT},
        {"clientNeverArrives", "abc",
         [](MatchMakerDevice& d) {
             MatchInfo match;
             match.networkId = 5;
             d.relay.createCallbacks[0](true, "", match);
             d.Seconds(31.0);
         },
         MyMatchMaker::SETUP_TIMED_OUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        matchMaker->uniqueIdentifier = c.self;
        // The same fixture serves each case and leave requests pile up, so the check is for one
        // more than before.
        const size_t leaves = http.To("leave-match").size();
        matchMaker->EnableMatchMaker();
        Answer(Last("check-in"), Reply(std::string("m-") + c.name, "abc", "xyz", true, true));
        Frames(2);
        LogCapture log;
        c.fail(*this);
        ASSERT_EQ(failures, std::vector<std::string>{c.text});
        EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
        EXPECT_FALSE(matchMaker->SetupStarted());
        EXPECT_EQ(http.To("leave-match").size(), leaves + 1);
        EXPECT_EQ(manager->matchMaker, nullptr);
        EXPECT_FALSE(manager->IsNetworkActive());
        EXPECT_TRUE(log.Contains(LogLevel::Error, ""));
        // The fail functions use index 0, so the recorded calls and callbacks of this case must go
        // before the next one starts. Otherwise a stored callback of an ended search would be
        // called.
        relay.creates.clear();
        relay.createCallbacks.clear();
        relay.lists.clear();
        relay.listCallbacks.clear();
        relay.joins.clear();
        relay.joinCallbacks.clear();
    }
}

TEST_F(MatchMakerDevice, EachCheckInsReplyIsLoggedAtDebugLevelOnlyAndAFoundOpponentOnce) {
    matchMaker->EnableMatchMaker();
    LogCapture log;
    Answer(Last("check-in"), Reply("m7", "abc", nullptr, false, false));
    EXPECT_TRUE(log.Contains(LogLevel::Debug, "\"m7\""));
    for (const LogRecord& record : log.Records()) {
        // The quotes around m7 tell a logged JSON reply from the line about the found opponent,
        // which ends in a bare m7 and may have another level.
        EXPECT_TRUE(record.level == LogLevel::Debug || record.message.find("\"m7\"") == std::string::npos)
            << record.message;
    }
    EXPECT_FALSE(log.Contains(LogLevel::Info, MyMatchMaker::MATCH_FULL_LOG));
    // The second player arrives: said once, however many check-ins follow.
    for (int i = 0; i < 3; ++i) {
        Seconds(2.0);
        Answer(Last("check-in"), Reply("m7", "abc", "xyz", false, false));
    }
    int found = 0;
    for (const LogRecord& record : log.Records()) {
        found += record.message == std::string(MyMatchMaker::MATCH_FULL_LOG) + "m7" ? 1 : 0;
    }
    EXPECT_EQ(found, 1);
    // The secrets a reply carries never reach the log.
    log.Clear();
    Seconds(2.0);
    Answer(Last("check-in"),
           Reply("m7", "abc", "xyz", false, false, R"("playerSecret":"s3cret","matchSecret":"pa55")"));
    // Makes sure the reply was logged at all; without this the search for leaked secrets would
    // pass on an empty log.
    ASSERT_TRUE(log.Contains(LogLevel::Debug, "\"m7\""));
    for (const LogRecord& record : log.Records()) {
        EXPECT_EQ(record.message.find("s3cret"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("pa55"), std::string::npos) << record.message;
    }
}

TEST_F(MatchMakerDevice, AStaleReplyIsIgnored) {
    matchMaker->EnableMatchMaker();
    // Two requests are open at the same time and the newer is answered first. The order of sending
    // decides, not that of arrival: the older reply shows a full and ready match, which would
    // start a set-up for m1 if it were taken.
    ScriptedHttpClient::Sent& older = Last("check-in");
    matchMaker->PlayerFlagReady("abc");
    ScriptedHttpClient::Sent& newer = Last("flag-ready");
    ASSERT_NE(older.request, newer.request);
    Answer(newer, Reply("m2", "abc", nullptr, false, false));
    LogCapture log;
    Answer(older, Reply("m1", "abc", "xyz", true, true));
    EXPECT_EQ(matchMaker->potentialMatch._id, "m2");
    EXPECT_FALSE(matchMaker->SetupStarted());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ignored a match-maker reply older than one already handled"));
}

TEST_F(MatchMakerDevice, NetworkErrorsBackOffAndTheSearchResumesWhenTheServiceAnswers) {
    matchMaker->EnableMatchMaker();
    LogCapture log;
    Last("check-in").request->Fail("Connection refused");
    Frames(2);
    EXPECT_EQ(signals["ServerError"], 1);
    EXPECT_TRUE(matchMaker->isMatchMakerEnabled);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "Network Error: [POST] \"http://mm.test:3000/api/check-in\"; Connection refused"));
    EXPECT_EQ(signals["Disabled"], 0);
    // The next check-in waits 4 s, not 2.
    Seconds(2.0);
    ASSERT_EQ(http.To("check-in").size(), 1u);
    Last("check-in").request->Fail("Connection refused");
    Seconds(2.5);
    // About 4.57 s (274 frames) have passed since the first failure, so the 4 s wait is over,
    // while at the check above only 2.05 s had.
    ASSERT_EQ(http.To("check-in").size(), 2u);
    Last("check-in").request->Fail("Connection refused");
    Frames(2);
    // The back-off has grown from 4 s to 8 s. This value is exact, as the random shortening
    // applies to the actual wait and not to the figure reported here.
    EXPECT_DOUBLE_EQ(matchMaker->CurrentBackOffSeconds(), 8.0);
    Seconds(8.0);
    ASSERT_EQ(http.To("check-in").size(), 3u);
    Answer(Last("check-in"), Reply("m1", "abc", nullptr, false, false));
    EXPECT_EQ(signals["Recovered"], 1);
    // One good reply brings the wait back to the normal 2 s at once, and the fourth check-in below
    // goes out on that schedule.
    EXPECT_DOUBLE_EQ(matchMaker->CurrentBackOffSeconds(), 2.0);
    Seconds(2.0);
    EXPECT_EQ(http.To("check-in").size(), 4u);
}

TEST_F(MatchMakerDevice, ErrorStatusesAndGarbageChangeNothingAndTheScheduleHolds) {
    matchMaker->EnableMatchMaker();
    Answer(Last("check-in"), Reply("m1", "abc", nullptr, false, false));
    // Replies that arrive but cannot be used: an error status, a body that is not JSON, a status
    // number the client does not accept and an id that is not a string. Each must be logged and
    // leave the earlier match m1 in place.
    const struct {
        long code;
        std::string body;
        const char* logged;
    } cases[] = {
        {400, "netcodeVersion missing",
         "POST (400) http://mm.test:3000/api/check-in; Error: netcodeVersion missing"},
        {200, "<html>", "not a potential match"},
        {200, R"({"_id":"m9","status":7})", "not a potential match"},
        {200, R"({"_id":5})", "not a potential match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each round counts on a new check-in after the normal 2 s, so such replies must not
        // lengthen the wait as a network failure does.
        Seconds(2.0);
        LogCapture log;
        Answer(Last("check-in"), c.body, c.code);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        EXPECT_EQ(matchMaker->potentialMatch._id, "m1");
        EXPECT_TRUE(matchMaker->isMatchMakerEnabled);
    }
    Last("check-in").request->CompleteOversized(200);
    Frames(2);
    EXPECT_EQ(matchMaker->potentialMatch._id, "m1");
    // ServerError is for a service that cannot be reached; one that answers badly does not raise
    // it.
    EXPECT_EQ(signals["ServerError"], 0);
}

// The other device goes after the relay session came up and before the game began (it cancelled, or
// its set-up failed): this one says so and goes back to its menus, on either side of the match.
TEST_F(MatchMakerDevice, APartnerLostBeforeTheGameBeganEndsTheSetUpWithAText) {
    MemoryNetwork network;
    // Links the manager's transports to the partner's through one in-memory network, so that a
    // disconnect on one side really reaches the other.
    manager->relayTransportFactory = [&network](const RelayEndpoint&) {
        return std::make_unique<MemoryTransport>(network);
    };
    manager->playerTemplateId = "none";
    // Makes the bytes of a Ready message as they travel on the link: the packed length first, then
    // the message. The host must read it before it gives the partner a seat.
    const auto hello = [] {
        NetWriter message;
        Write(message, MessageType::Ready);
        NetWriter framed;
        framed.WritePacked(static_cast<std::uint32_t>(message.Bytes().size()));
        framed.WriteBytes(message.Bytes());
        return framed.Bytes();
    };
    struct Case {
        const char* name;
        const char* self;
    };
    for (const Case& c : {Case{"hosting", "abc"}, Case{"joining", "xyz"}}) {
        SCOPED_TRACE(c.name);
        failures.clear();
        matchMaker->uniqueIdentifier = c.self;
        matchMaker->EnableMatchMaker();
        Answer(Last("check-in"),
               Reply(std::string("m-") + c.name, "abc", "xyz", true, true, R"("matchSecret":"s")"));
        Frames(2);
        MatchInfo match;
        match.networkId = 7;
        match.domain = 1;
        match.endpoint = {"127.0.0.1", 7780, "token"};
        MemoryTransport partner(network);
        std::optional<PeerId> link;
        if (std::string(c.self) == "abc") {
            // The newest callback is taken with back() because this test does not clear the fake
            // relay between rounds; index 0 would be a callback of an earlier search when the
            // cancel case runs.
            relay.createCallbacks.back()(true, "", match);
            ASSERT_NE(manager->Server(), nullptr);
            link = partner.Connect("relay", 7780);
            ASSERT_TRUE(link.has_value());
            partner.Send(*link, hello(), Channel::Reliable);
            Frames(2);
            // There is one partner link but two seats, so the host counts one for itself. The
            // disconnect is thus tested on a partner who was fully seated.
            ASSERT_EQ(manager->Server()->SeatedConnections().size(), 2u);
        } else {
            // The partner plays the host here and must listen before the join is answered, since
            // the manager connects as soon as it has the endpoint.
            ASSERT_TRUE(partner.Listen("relay", 7780, 2));
            MatchInfoSnapshot listed;
            listed.networkId = 7;
            relay.listCallbacks.back()(true, "", {listed});
            Frames(1);
            relay.joinCallbacks.back()(true, "", match);
            Frames(2);
            ASSERT_NE(manager->Client(), nullptr);
            TransportEvent event;
            // Drains the partner's events to learn the id of the link the manager opened. There is
            // only one peer, so whichever event comes last names it.
            while (partner.Poll(event)) {
                link = event.peer;
            }
            ASSERT_TRUE(link.has_value());
        }
        // Checked before the disconnect, so the text found afterwards can only come from losing
        // the partner.
        EXPECT_TRUE(failures.empty());
        partner.Disconnect(*link);
        Frames(3);
        EXPECT_EQ(failures, std::vector<std::string>{MyMatchMaker::PARTNER_LEFT});
        EXPECT_FALSE(matchMaker->isMatchMakerEnabled);
        EXPECT_FALSE(manager->IsNetworkActive());
        partner.Shutdown();
    }
    // One's own Cancel is no lost partner.
    failures.clear();
    matchMaker->uniqueIdentifier = "abc";
    matchMaker->EnableMatchMaker();
    Answer(Last("check-in"), Reply("m-cancel", "abc", "xyz", true, true, R"("matchSecret":"s")"));
    Frames(2);
    MatchInfo match;
    match.networkId = 8;
    match.endpoint = {"127.0.0.1", 7781, "token"};
    relay.createCallbacks.back()(true, "", match);
    ASSERT_NE(manager->Server(), nullptr);
    matchMaker->CancelMatch();
    Frames(2);
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(manager->IsNetworkActive());
}

// A check-in waits for the last one's reply, so no reply can overtake the one that brings the secret; cut
// off, the waits grow to below the 10 s the service keeps a silent seat, each a little shorter at random.
TEST_F(MatchMakerDevice, OneCheckInAtATimeAndTheBackOffStaysBelowTheSeatsExpiry) {
    matchMaker->EnableMatchMaker();
    Seconds(7.0);
    ASSERT_EQ(http.To("check-in").size(), 1u) << "no check-in while the last one is unanswered";
    Answer(Last("check-in"), Reply("m1", "abc", nullptr, false, false));
    Frames(2);
    ASSERT_EQ(http.To("check-in").size(), 2u) << "its wait was over: the next goes with the reply";
    std::vector<double> waits;
    for (int failure = 0; failure < 12; ++failure) {
        const size_t sent = http.To("check-in").size();
        const double failedAt = scene.Time().realTime;
        Last("check-in").request->Fail("Connection refused");
        int frames = 0;
        // Counts frames until the next check-in appears. The limit of 3600 frames, or 60 s, ends
        // the loop if none ever comes, and the assertion after it then fails.
        while (http.To("check-in").size() == sent && frames < 60 * 60) {
            Frames(1);
            ++frames;
        }
        ASSERT_EQ(http.To("check-in").size(), sent + 1);
        waits.push_back(scene.Time().realTime - failedAt);
    }
    for (size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(waits[i], 10.0);
    }
    const auto longest = std::max_element(waits.begin(), waits.end());
    // The cap is 8 s and the random part may take off up to a quarter, so the longest wait lies
    // between 6 and 8 s. The 0.1 s on both sides is six frames of slack for waits that end on
    // whole frames.
    EXPECT_GE(*longest, 8.0 * 0.75 - 0.1);
    EXPECT_LE(*longest, 8.0 + 0.1);
    // The early waits differ because they are still growing, so only the last 8 of the 12 are
    // compared. Sorting puts their shortest first and their longest last. It must come after the
    // checks above, because it moves the values that the iterator to the longest points at.
    std::sort(waits.end() - 8, waits.end());
    EXPECT_LT(waits[waits.size() - 8], waits.back()) << "capped waits still differ: jitter";
}

// Another device holds this id's secret: the game makes itself a new id and searches on under it.
TEST_F(MatchMakerDevice, ARefusedOwnIdIsReplacedQuietlyAndTheSearchGoesOn) {
    matchMaker->EnableMatchMaker();
    Answer(Last("check-in"), Reply("m1", "abc", nullptr, false, false, R"("playerSecret":"old")"));
    // The developer panel's mock client refused: our own id stays.
    matchMaker->PlayerCheckIn(matchMaker->MockClientIdentifier());
    // The refusal is matched to the id the request was sent for. This one was for "abc-C", so it
    // must not cost the device its own id.
    Answer(Last("check-in"), "wrong secret", 403);
    EXPECT_EQ(matchMaker->uniqueIdentifier, "abc");
    Seconds(2.0);
    LogCapture log;
    Answer(Last("check-in"), "wrong secret", 403);
    EXPECT_NE(matchMaker->uniqueIdentifier, "abc");
    EXPECT_FALSE(matchMaker->uniqueIdentifier.empty());
    // The new id is also stored as the device's identifier; otherwise the next start would come
    // back with the refused one.
    EXPECT_EQ(matchMaker->uniqueIdentifier, AppServices::Current().DeviceUniqueIdentifier())
        << "kept for the next start";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(signals["ServerError"], 0);
    EXPECT_TRUE(matchMaker->isMatchMakerEnabled);
    Seconds(2.0);
    EXPECT_EQ(ScriptedHttpClient::Field(Last("check-in"), "playerId"), matchMaker->uniqueIdentifier);
    // The secret "old" belongs to the id that was given up, so it must not be sent along with the
    // new one.
    EXPECT_FALSE(ScriptedHttpClient::Field(Last("check-in"), "playerSecret").has_value())
        << "a new id asks for a secret of its own";
}

// The port setting decides, not a port written in the URI: ":8443" with a setting of 80 gives no
// port at all. A port is left out when it is the scheme's default, and 80 also counts as not set
// for https. Other schemes and texts that are no URL give an empty root, and a missing final slash
// is added.
TEST(EnvironmentRoot, PortsSchemesAndPaths) {
    const struct {
        const char* uri;
        int port;
        const char* root;
    } cases[] = {
        {"http://mm.example", 80, "http://mm.example/"},
        {"http://mm.example", 3000, "http://mm.example:3000/"},
        {"https://mm.example/api/", 80, "https://mm.example/api/"},
        {"https://mm.example/api/", 443, "https://mm.example/api/"},
        {"https://mm.example:8443/", 80, "https://mm.example/"},
        {"http://127.0.0.1/", 8080, "http://127.0.0.1:8080/"},
        {"ftp://mm.example/", 80, ""},
        {"not a url", 80, ""},
    };
    for (const auto& c : cases) {
        EnvironmentSO environment;
        environment.matchMakerUri = c.uri;
        environment.matchMakerPort = c.port;
        EXPECT_EQ(environment.Root(), c.root) << c.uri << " " << c.port;
    }
}

TEST(EnvironmentRoot, BadSettingsAreRefusedWholeAndTheDefaultsKept) {
    // Most entries pair a good address with one bad value, so an Apply that stored fields as it
    // read them would leave mm.example behind. The version 4294967297 is 2^32 + 1, which would
    // become 1 if cut to 32 bits and so look like the default; it must be refused by its range.
    const char* bad[] = {
        R"({"matchMakerUri": "http://mm.example/", "matchMakerPort": 8080.5})",
        R"({"matchMakerUri": "http://mm.example/", "matchMakerPort": 1e20})",
        R"({"matchMakerUri": "http://mm.example/", "matchMakerPort": "8080"})",
        R"({"matchMakerUri": "http://mm.example/", "matchMakerPort": 0})",
        R"({"matchMakerUri": "http://mm.example/", "matchMakerPort": 70000})",
        R"({"matchMakerUri": "http://mm.example/", "netcodeVersion": 4294967297})",
        R"({"matchMakerUri": 7})",
        R"({"matchMakerPort": 8080})",
        R"([1, 2])",
    };
    for (const char* text : bad) {
        EnvironmentSO environment;
        LogCapture log;
        EXPECT_FALSE(environment.Apply(nlohmann::json::parse(text))) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad environment settings")) << text;
        EXPECT_EQ(environment.matchMakerUri, "http://127.0.0.1/") << text;
        EXPECT_EQ(environment.matchMakerPort, 80) << text;
        EXPECT_EQ(environment.netcodeVersion, 1) << text;
    }
    EnvironmentSO environment;
    // A port written as 8080.0 is accepted because it is a whole number; 8080.5 above is not.
    ASSERT_TRUE(environment.Apply(nlohmann::json::parse(
        R"({"matchMakerUri": "http://mm.example/", "matchMakerPort": 8080.0, "netcodeVersion": 3})")));
    EXPECT_EQ(environment.Root(), "http://mm.example:8080/");
    EXPECT_EQ(environment.netcodeVersion, 3);
}

TEST(EnvironmentRoot, CommandLineAddressesAndTheTimeService) {
    EnvironmentSO environment;
    // Load must have read its port from the settings, because an untouched EnvironmentSO has port
    // 80 and its root would show none.
    ASSERT_TRUE(environment.Load());
    EXPECT_EQ(environment.Root(), "http://127.0.0.1:8080/");
    // Unlike matchMakerUri, an address given to SetServer keeps the port written in it. The time
    // service uses the same scheme, host and port, without the path or a final slash.
    EXPECT_TRUE(environment.SetServer("https://play.example:9000/mm/"));
    EXPECT_EQ(environment.Root(), "https://play.example:9000/mm/");
    EXPECT_EQ(environment.TimeServiceAddress(), "https://play.example:9000");
    EXPECT_TRUE(environment.SetServer("https://play.example/"));
    // The port 9000 from the previous address must not linger: without a port in the new one, the
    // https default applies.
    EXPECT_EQ(environment.Root(), "https://play.example/");
    // Only web addresses are taken: a file URL and a bare word without a scheme are both refused.
    EXPECT_FALSE(environment.SetServer("file:///etc/passwd"));
    EXPECT_FALSE(environment.SetRelay("relay"));
    EXPECT_TRUE(environment.SetRelay("http://127.0.0.1:8090"));
    ASSERT_TRUE(environment.RelayRootUrl());
    // The relay address was given without a final slash, so the join between root and path has to
    // supply one.
    EXPECT_EQ(environment.RelayRootUrl()->Append("match/list").ToString(),
              "http://127.0.0.1:8090/match/list");
}

}  // namespace
}  // namespace sixdice::test
