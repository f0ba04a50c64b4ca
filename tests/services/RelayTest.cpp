#include "services/RelayHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace sixdice::testing {
namespace {

using nlohmann::json;

// Waits for the relay's control message `what`, passing over game packets and other control messages.
bool ControlArrives(EnetTestPeer& peer, const char* what) {
    // Messages read on the way to the match are used up, so a test waiting for two control
    // messages must ask in their order of arrival. Text that isn't a JSON object is skipped
    // without throwing.
    while (const auto event = peer.NextOf(ENET_EVENT_TYPE_RECEIVE, 2)) {
        const json control = json::parse(event->data, nullptr, false);
        if (control.is_object() && control.value("relay", "") == what) {
            return true;
        }
    }
    return false;
}

// A created and joined match with both sides connected and told of each other.
struct RelayedMatch {
    json created;
    JoinedPeer host;
    JoinedPeer client;
};

// Nothing is asserted here: a failed step leaves an empty role, which the caller must check. The
// peers' "peerConnected" messages are not read either, so they may still be queued on channel 2
// when this returns.
RelayedMatch ConnectMatch(RelayServer& relay, const std::string& name) {
    RelayedMatch match;
    match.created = relay.Create(name, "secret");
    const json joined = relay.Join(match.created.value("networkId", ""), "secret");
    match.host = JoinRelay(relay.EnetPort(), match.created.value("token", ""));
    match.client = JoinRelay(relay.EnetPort(), joined.value("token", ""));
    return match;
}

TEST(RelayTest, HostAndClientExchangeBothChannelsInOrderThroughTheRelay) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    const json created = relay.Create("abcxyz", "s3cret");
    ASSERT_TRUE(created["success"]) << created;
    EXPECT_EQ(created["address"], "127.0.0.1");
    EXPECT_EQ(created["port"], relay.EnetPort());
    EXPECT_EQ(created["token"].get<std::string>().size(), 32u);
    const std::string networkId = created["networkId"];

    const json listed = relay.List("abcxyz");
    ASSERT_EQ(listed["matches"].size(), 1u) << listed;
    EXPECT_EQ(listed["matches"][0]["networkId"], networkId);
    EXPECT_EQ(listed["matches"][0]["isPrivate"], true);
    EXPECT_EQ(listed["matches"][0]["currentSize"], 1);
    EXPECT_EQ(listed["matches"][0]["maxSize"], 2);
    EXPECT_TRUE(relay.List("abc")["matches"].empty()) << "names match exactly, never as a part";
    EXPECT_TRUE(relay.List("abcxyzq")["matches"].empty());
    EXPECT_TRUE(relay.List("abcxyz", 2)["matches"].empty()) << "another domain sees nothing";
    EXPECT_TRUE(relay.List("abcxyz", 1, true)["matches"].empty()) << "private matches can be filtered out";

    // The three refused joins must not use up the free place, or the correct join after them would
    // fail.
    EXPECT_FALSE(relay.Join(networkId, "")["success"]) << "no join without the match's password";
    EXPECT_FALSE(relay.Join(networkId, "wrong")["success"]);
    EXPECT_FALSE(relay.Join(networkId, "s3cret", 2)["success"]);
    const json joined = relay.Join(networkId, "s3cret");
    ASSERT_TRUE(joined["success"]) << joined;
    EXPECT_NE(joined["token"], created["token"]);
    // The place is taken by the join call itself: no peer has connected over ENet yet, and the
    // match is already full and unlisted.
    EXPECT_FALSE(relay.Join(networkId, "s3cret")["success"]) << "the match is full";
    EXPECT_TRUE(relay.List("abcxyz")["matches"].empty()) << "a full match is not listed";

    JoinedPeer host = JoinRelay(relay.EnetPort(), created["token"]);
    EXPECT_EQ(host.role, "host");
    JoinedPeer client = JoinRelay(relay.EnetPort(), joined["token"]);
    EXPECT_EQ(client.role, "client");
    // Reading these also clears them from the queues. The receives below name no channel, so a
    // leftover control message would be taken for the first game packet.
    EXPECT_TRUE(ControlArrives(*host.peer, "peerConnected"));
    EXPECT_TRUE(ControlArrives(*client.peer, "peerConnected"));

    // The length is explicit because the text starts with a zero byte and would otherwise become
    // an empty string: 3 raw bytes plus 18 of JSON make 21. The JSON looks like a control message,
    // so this also checks that game bytes pass through unchanged.
    const std::string binary("\x00\x01\xff{\"relay\":\"joined\"}", 21);
    for (int i = 0; i < 50; ++i) {
        host.peer->Send(0, "game " + std::to_string(i), true);
    }
    host.peer->Send(0, binary, true);
    host.peer->Flush();
    for (int i = 0; i < 50; ++i) {
        const auto event = client.peer->NextOf(ENET_EVENT_TYPE_RECEIVE);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->channel, 0);
        EXPECT_TRUE(event->reliable);
        EXPECT_EQ(event->data, "game " + std::to_string(i));
    }
    const auto bytes = client.peer->NextOf(ENET_EVENT_TYPE_RECEIVE);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->data, binary);

    // The other direction, on the other channel and unreliable, to show that channel number and
    // reliability both survive the relay.
    client.peer->Send(1, "snapshot", false);
    client.peer->Flush();
    const auto snapshot = host.peer->NextOf(ENET_EVENT_TYPE_RECEIVE);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->channel, 1);
    EXPECT_FALSE(snapshot->reliable);
    EXPECT_EQ(snapshot->data, "snapshot");

    client.peer->Disconnect();
    EXPECT_TRUE(ControlArrives(*host.peer, "peerDisconnected"));
}

TEST(RelayTest, APeerWithoutItsMatchsTokenIsRefused) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    const json created = relay.Create("guarded");
    JoinedPeer host = JoinRelay(relay.EnetPort(), created["token"]);
    ASSERT_EQ(host.role, "host");

    struct Case {
        const char* what;
        std::uint8_t channel;
        std::string payload;
        bool reliable;
    };
    const std::vector<Case> cases = {
        {"game data first", 0, "hello", true},
        {"an unknown token", 2, std::string(32, 'a'), true},
        {"the token unreliably", 2, created["token"], false},
        {"a used token", 2, created["token"], true},
    };
    for (const Case& c : cases) {
        EnetTestPeer intruder;
        ASSERT_TRUE(intruder.Connect(relay.EnetPort())) << c.what;
        intruder.Send(c.channel, c.payload, c.reliable);
        intruder.Flush();
        const auto event = intruder.NextOf(ENET_EVENT_TYPE_DISCONNECT);
        ASSERT_TRUE(event) << c.what;
        EXPECT_EQ(event->disconnectData, 1u) << c.what;
    }
    EXPECT_TRUE(relay.Process().WaitForEvent("peer_refused", "unknown_or_used_token"));
    EXPECT_TRUE(relay.Process().WaitForEvent("peer_refused", "first_packet_not_a_token"));
    // The host saw none of it.
    const auto stray = host.peer->NextOf(ENET_EVENT_TYPE_RECEIVE, 0, std::chrono::milliseconds(200));
    EXPECT_FALSE(stray);
}

TEST(RelayTest, APeerThatSendsNothingIsDropped) {
    RelayServer relay({"--token-wait-seconds", "0.2"});
    ASSERT_TRUE(relay.Up());
    EnetTestPeer silent;
    ASSERT_TRUE(silent.Connect(relay.EnetPort()));
    const auto dropped = silent.NextOf(ENET_EVENT_TYPE_DISCONNECT);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->disconnectData, 1u);
    EXPECT_TRUE(relay.Process().WaitForEvent("peer_refused", "no_token_in_time"));
}

TEST(RelayTest, IdleMatchesExpire) {
    RelayServer relay({"--idle-seconds", "0.3"});
    ASSERT_TRUE(relay.Up());
    const json untouched = relay.Create("untouched");
    const json used = relay.Create("used");
    JoinedPeer host = JoinRelay(relay.EnetPort(), used["token"]);
    ASSERT_EQ(host.role, "host");
    ASSERT_TRUE(relay.Process().WaitForEvent("match_expired", untouched["networkId"].get<std::string>()));
    EXPECT_TRUE(relay.List("untouched")["matches"].empty());
    EXPECT_FALSE(relay.Join(untouched["networkId"])["success"]);
    EXPECT_EQ(relay.List("used")["matches"].size(), 1u) << "a match with a peer connected stays";

    host.peer->Disconnect();
    ASSERT_TRUE(relay.Process().WaitForEvent("match_expired", used["networkId"].get<std::string>()));
    EXPECT_TRUE(relay.List("used")["matches"].empty());
}

TEST(RelayTest, AFloodingPeerIsCutOffAndOtherMatchesGoOn) {
    RelayServer relay({"--peer-bytes-per-second", "20000"});
    ASSERT_TRUE(relay.Up());
    RelayedMatch flooded = ConnectMatch(relay, "flooded");
    RelayedMatch calm = ConnectMatch(relay, "calm");
    ASSERT_EQ(flooded.client.role, "client");
    ASSERT_EQ(calm.client.role, "client");

    const std::string chunk(1000, 'x');
    // 60 packets of 1000 bytes are 60000 bytes sent at once, three times the 20000 allowed per
    // second.
    for (int i = 0; i < 60; ++i) {
        flooded.host.peer->Send(1, chunk, false);
    }
    flooded.host.peer->Flush();
    const auto cut = flooded.host.peer->NextOf(ENET_EVENT_TYPE_DISCONNECT);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->disconnectData, 2u);
    EXPECT_TRUE(ControlArrives(*flooded.client.peer, "peerDisconnected"));

    calm.host.peer->Send(0, "still here", true);
    calm.host.peer->Flush();
    // Channel 0 is named so that a "peerConnected" still queued on channel 2 isn't taken for the
    // game packet.
    const auto event = calm.client.peer->NextOf(ENET_EVENT_TYPE_RECEIVE, 0);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->data, "still here");
}

TEST(RelayTest, OnlyTheHostMayHideOrDestroyItsMatch) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    RelayedMatch match = ConnectMatch(relay, "owned");
    const std::string networkId = match.created["networkId"];
    const json other = relay.Create("other");
    const std::string otherId = other["networkId"];

    // The token is real but belongs to another match. The default given to value() is the opposite
    // of the expected result throughout this test, so a reply without "success", such as the
    // object Call builds for an HTTP error, fails the check.
    EXPECT_FALSE(
        relay.Call("/match/destroy", {{"networkId", networkId}, {"token", other["token"]}, {"domain", 1}})
            .value("success", true));
    EXPECT_FALSE(relay
                     .Call("/match/attributes",
                           {{"networkId", otherId}, {"token", "nope"}, {"isListed", false}, {"domain", 1}})
                     .value("success", true));
    // Hiding is tried on "other" because it still has a free place. The "owned" match is full and
    // so would be missing from the list anyway.
    EXPECT_TRUE(
        relay
            .Call("/match/attributes",
                  {{"networkId", otherId}, {"token", other["token"]}, {"isListed", false}, {"domain", 1}})
            .value("success", false));
    EXPECT_TRUE(relay.List("other")["matches"].empty()) << "an unlisted match is hidden";

    // This succeeds only if the refused attempt above left the match in place. Destroying it must
    // also disconnect both peers.
    EXPECT_TRUE(relay
                    .Call("/match/destroy",
                          {{"networkId", networkId}, {"token", match.created["token"]}, {"domain", 1}})
                    .value("success", false));
    EXPECT_TRUE(match.client.peer->NextOf(ENET_EVENT_TYPE_DISCONNECT));
    EXPECT_TRUE(match.host.peer->NextOf(ENET_EVENT_TYPE_DISCONNECT));
}

TEST(RelayTest, MalformedApiRequestsAreA400WithAOneLineReason) {
    RelayServer relay;
    ASSERT_TRUE(relay.Up());
    // A valid request that the create cases start from. Both helpers take it by value, so each
    // changed copy differs in one field and the original stays intact.
    const json create = {{"name", "n"},    {"size", 2},           {"advertise", true},
                         {"password", ""}, {"publicAddress", ""}, {"privateAddress", ""},
                         {"eloScore", 0},  {"domain", 0}};
    const auto without = [](json body, const char* key) {
        body.erase(key);
        return body;
    };
    const auto with = [](json body, const char* key, json value) {
        body[key] = std::move(value);
        return body;
    };
    struct Case {
        const char* path;
        std::string body;
    };
    // Covers broken JSON, missing fields, wrong types and values out of range. For example,
    // 99999999999 is above the 32-bit limit of 2147483647, 18446744073709551615 is the largest
    // unsigned 64-bit number and doesn't fit a signed one, and the long networkId exceeds even
    // that.
    const std::vector<Case> cases = {
        {"/match/create", "not json"},
        {"/match/create", "[1,2]"},
        {"/match/create", "{\"name\":"},
        {"/match/create", without(create, "name").dump()},
        {"/match/create", with(create, "name", "").dump()},
        {"/match/create", with(create, "name", "tab\there").dump()},
        {"/match/create", with(create, "name", std::string(300, 'n')).dump()},
        {"/match/create", with(create, "size", "2").dump()},
        {"/match/create", with(create, "size", 2.5).dump()},
        {"/match/create", with(create, "advertise", 1).dump()},
        {"/match/create", with(create, "domain", 99999999999LL).dump()},
        {"/match/create", with(create, "eloScore", 18446744073709551615ULL).dump()},
        {"/match/list",
         json{{"page", 0}, {"nameFilter", ""}, {"filterOutPrivate", false}, {"domain", 0}}.dump()},
        {"/match/list",
         json{{"page", -1}, {"pageSize", 10}, {"nameFilter", ""}, {"filterOutPrivate", false}, {"domain", 0}}
             .dump()},
        {"/match/list",
         json{{"page", 0}, {"pageSize", 1000}, {"nameFilter", ""}, {"filterOutPrivate", false}, {"domain", 0}}
             .dump()},
        {"/match/join", json{{"networkId", 5}, {"password", ""}, {"domain", 0}}.dump()},
        {"/match/join", json{{"networkId", "12x"}, {"password", ""}, {"domain", 0}}.dump()},
        {"/match/join",
         json{{"networkId", "99999999999999999999999"}, {"password", ""}, {"domain", 0}}.dump()},
        {"/match/attributes", json{{"networkId", "1"}, {"token", "t"}, {"domain", 0}}.dump()},
        {"/match/destroy", json{{"networkId", "1"}, {"domain", 0}}.dump()},
    };
    for (const Case& c : cases) {
        // Posted directly rather than through Call, which takes a json value and so couldn't send
        // broken text.
        const HttpResult result = relay.Http().PostJson(c.path, c.body);
        EXPECT_EQ(result.status, 400) << c.path << ' ' << c.body.substr(0, 100);
        // Must come before the next check: for an empty body, find() returns npos and size() - 1
        // wraps round to the same value, so the comparison would pass.
        ASSERT_FALSE(result.body.empty());
        // The first newline has to be the last character, which means exactly one line, ended
        // properly.
        EXPECT_EQ(result.body.find('\n'), result.body.size() - 1) << result.body;
    }
    EXPECT_EQ(relay.Http().Send("GET", "/match/list", "", "").status, 405);
    EXPECT_EQ(relay.Http().PostJson("/match/other", "{}").status, 404);
    // 5000 blanks aren't valid JSON either, so 413 rather than 400 shows that the size is judged
    // first.
    EXPECT_EQ(relay.Http().PostJson("/match/create", std::string(5000, ' ')).status, 413);
    // Size 3 is well formed, so it gets a normal reply with "success" false instead of a 400. The
    // default of true makes an HTTP error fail here.
    EXPECT_FALSE(relay.Call("/match/create", with(create, "size", 3)).value("success", true))
        << "only matches of two are relayed";
    EXPECT_TRUE(relay.Create("n", "", 0).value("success", false)) << "the relay still serves";
}

}  // namespace
}  // namespace sixdice::testing
