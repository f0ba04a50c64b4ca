#include "services/RelayHarness.h"

#include <gtest/gtest.h>

#include <variant>

namespace sixdice::testing {
namespace {

using nlohmann::json;

const std::vector<std::string> kWithWebSocket = {"--websocket-listen", "127.0.0.1:0"};

std::vector<std::string> WithWebSocket(std::vector<std::string> more) {
    more.insert(more.begin(), kWithWebSocket.begin(), kWithWebSocket.end());
    return more;
}

// One side of a relayed match, over either way in, seen the same way by the tests.
class Side {
public:
    static Side Join(RelayServer& relay, bool websocket, const std::string& token) {
        Side side;
        if (websocket) {
            JoinedSocket joined = JoinRelayOverWebSocket(relay.WebSocketPort(), token);
            side.role_ = joined.role;
            side.socket_ = std::move(joined.peer);
        } else {
            JoinedPeer joined = JoinRelay(relay.EnetPort(), token);
            side.role_ = joined.role;
            side.enet_ = std::move(joined.peer);
        }
        return side;
    }

    const std::string& Role() const { return role_; }

    void Send(std::uint8_t channel, const std::string& data) {
        if (socket_) {
            socket_->Send(channel, data);
        } else {
            enet_->Send(channel, data, channel != 1);
            enet_->Flush();
        }
    }

    // The next game bytes (channels 0 and 1), passing over the relay's control messages.
    std::optional<std::pair<int, std::string>> NextGame() {
        for (;;) {
            if (socket_) {
                const auto event = socket_->Next();
                if (!event || event->closed) {
                    return std::nullopt;
                }
                if (event->channel != 2) {
                    return std::make_pair(int{event->channel}, event->data);
                }
            } else {
                const auto event = enet_->NextOf(ENET_EVENT_TYPE_RECEIVE);
                if (!event) {
                    return std::nullopt;
                }
                if (event->channel != 2) {
                    return std::make_pair(int{event->channel}, event->data);
                }
            }
        }
    }

    // Waits for the relay's control message `what`.
    bool Control(const char* what) {
        for (;;) {
            std::optional<std::string> data;
            if (socket_) {
                const auto event = socket_->NextOn(2);
                if (event && !event->closed) {
                    data = event->data;
                }
            } else if (const auto event = enet_->NextOf(ENET_EVENT_TYPE_RECEIVE, 2)) {
                data = event->data;
            }
            if (!data) {
                return false;
            }
            const json control = json::parse(*data, nullptr, false);
            if (control.is_object() && control.value("relay", "") == what) {
                return true;
            }
        }
    }

    WebSocketTestPeer* Socket() { return socket_.get(); }

private:
    std::string role_;
    std::unique_ptr<WebSocketTestPeer> socket_;
    std::unique_ptr<EnetTestPeer> enet_;
};

struct Match {
    Side host;
    Side client;
};

Match ConnectMatch(RelayServer& relay, const std::string& name, bool hostOnWebSocket,
                   bool clientOnWebSocket) {
    const json created = relay.Create(name, "pw");
    const json joined = relay.Join(created.value("networkId", ""), "pw");
    Match match{Side::Join(relay, hostOnWebSocket, created.value("token", "")),
                Side::Join(relay, clientOnWebSocket, joined.value("token", ""))};
    return match;
}

TEST(RelayWebSocketTest, TheRepliesNameEveryWayInUnderThePublicAddress) {
    RelayServer relay(WithWebSocket({"--public-address", "relay.example.org"}));
    ASSERT_TRUE(relay.Up() && relay.WebSocketPort() > 0);
    const json created = relay.Create("ways");
    EXPECT_EQ(created["address"], "relay.example.org");
    EXPECT_EQ(created["websocketUrl"],
              "ws://relay.example.org:" + std::to_string(relay.WebSocketPort()) + "/");
    EXPECT_EQ(created["waysIn"], json::array({"enet", "websocket"}));
    const json joined = relay.Join(created["networkId"]);
    EXPECT_EQ(joined["websocketUrl"], created["websocketUrl"]);

    RelayServer behindProxy(WithWebSocket({"--websocket-public-url", "wss://relay.example.org/relay"}));
    EXPECT_EQ(behindProxy.Create("proxied")["websocketUrl"], "wss://relay.example.org/relay");

    RelayServer enetOnly;
    const json plain = enetOnly.Create("plain");
    EXPECT_FALSE(plain.contains("websocketUrl"));
    EXPECT_EQ(plain["waysIn"], json::array({"enet"}));
}

TEST(RelayWebSocketTest, BothWaysInCarryAMatchsChannelsInOrderWhicheverSideTakesWhich) {
    RelayServer relay(WithWebSocket({}));
    ASSERT_TRUE(relay.Up());
    const std::string binary("\x00\x01\xff\x02{\"relay\":\"joined\"}", 22);
    struct Case {
        bool hostOnWebSocket;
        bool clientOnWebSocket;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        const std::string what = std::string(c.hostOnWebSocket ? "WebSocket" : "ENet") + " host, " +
                                 (c.clientOnWebSocket ? "WebSocket" : "ENet") + " client";
        Match match = ConnectMatch(relay, what, c.hostOnWebSocket, c.clientOnWebSocket);
        ASSERT_EQ(match.host.Role(), "host") << what;
        ASSERT_EQ(match.client.Role(), "client") << what;
        EXPECT_TRUE(match.host.Control("peerConnected")) << what;
        EXPECT_TRUE(match.client.Control("peerConnected")) << what;
        for (int i = 0; i < 100; ++i) {
            match.host.Send(0, "game " + std::to_string(i));
        }
        match.host.Send(0, binary);
        for (int i = 0; i < 100; ++i) {
            const auto got = match.client.NextGame();
            ASSERT_TRUE(got) << what << ' ' << i;
            EXPECT_EQ(*got, std::make_pair(0, "game " + std::to_string(i))) << what;
        }
        EXPECT_EQ(match.client.NextGame(), std::make_pair(0, binary)) << what << ": bytes pass unread";
        match.client.Send(1, "pose");
        EXPECT_EQ(match.host.NextGame(), std::make_pair(1, std::string("pose"))) << what;
        match.client.Send(0, "");
        EXPECT_EQ(match.host.NextGame(), std::make_pair(0, std::string()))
            << what << ": an empty message too";
    }
}

TEST(RelayWebSocketTest, ALeavingWebSocketSideIsToldToTheOtherWhileTheHostStays) {
    RelayServer relay(WithWebSocket({"--idle-seconds", "0.3"}));
    ASSERT_TRUE(relay.Up());
    Match match = ConnectMatch(relay, "leaving", false, true);
    ASSERT_TRUE(match.host.Control("peerConnected"));
    match.client.Socket()->Close();
    EXPECT_TRUE(match.host.Control("peerDisconnected"));
    EXPECT_EQ(relay.List("leaving")["matches"].size(), 0u) << "a joined match is not listed again";
    EXPECT_FALSE(relay.Process().WaitForLine("match_expired", std::chrono::milliseconds(600)))
        << "the host is still there";
}

TEST(RelayWebSocketTest, WhatIsNoRelayFrameClosesThatSocketOnly) {
    RelayServer relay(WithWebSocket({"--max-message-bytes", "4096"}));
    ASSERT_TRUE(relay.Up());
    Match calm = ConnectMatch(relay, "calm", true, false);
    ASSERT_EQ(calm.client.Role(), "client");

    struct Case {
        const char* what;
        bool tokenFirst;
        std::string message;
        bool binary;
    };
    const std::vector<Case> cases = {
        {"a text message first", false, std::string("\x02") + std::string(32, 'a'), false},
        {"an empty message first", false, "", true},
        {"game data first", false, std::string("\x00hello", 6), true},
        {"an unknown token", false, std::string("\x02") + std::string(32, 'a'), true},
        {"a token of a megabyte", false, std::string("\x02") + std::string(1 << 20, 't'), true},
        {"no channel byte after the token", true, "", true},
        {"channel 7 after the token", true, "\x07game", true},
        {"a text message after the token", true, std::string("\x00game", 5), false},
        {"a message over the cap after the token", true, std::string("\x00", 1) + std::string(5000, 'g'),
         true},
    };
    for (const Case& c : cases) {
        WebSocketTestPeer socket;
        ASSERT_TRUE(socket.Connect(relay.WebSocketPort())) << c.what;
        if (c.tokenFirst) {
            const json created = relay.Create(c.what);
            socket.Send(2, created["token"]);
            const auto joined = socket.NextOn(2);
            ASSERT_TRUE(joined && !joined->closed) << c.what;
        }
        socket.SendRaw(c.message, c.binary);
        const auto closed = socket.NextClose();
        ASSERT_TRUE(closed) << c.what << ": the socket stays open";
        EXPECT_NE(closed->closeCode, 1000) << c.what;
    }
    calm.host.Send(0, "still here");
    EXPECT_EQ(calm.client.NextGame(), std::make_pair(0, std::string("still here")));
}

TEST(RelayWebSocketTest, OnlyPagesOfAllowedOriginsMayConnect) {
    RelayServer relay(WithWebSocket({"--allow-origin", "https://play.example.org"}));
    ASSERT_TRUE(relay.Up());
    struct Case {
        std::string origin;
        bool allowed;
    };
    for (const Case& c :
         {Case{"", true}, Case{"https://play.example.org", true}, Case{"https://evil.example", false},
          Case{"https://play.example.org.evil.example", false}}) {
        WebSocketTestPeer socket;
        EXPECT_EQ(socket.Connect(relay.WebSocketPort(), c.origin), c.allowed) << c.origin;
    }
    RelayServer closed(WithWebSocket({}));
    WebSocketTestPeer page;
    EXPECT_FALSE(page.Connect(closed.WebSocketPort(), "https://play.example.org"))
        << "no origin is allowed by default";
}

TEST(RelayWebSocketTest, ASocketThatPresentsNoTokenIsClosed) {
    RelayServer relay(WithWebSocket({"--token-wait-seconds", "0.2"}));
    ASSERT_TRUE(relay.Up());
    WebSocketTestPeer silent;
    ASSERT_TRUE(silent.Connect(relay.WebSocketPort()));
    const auto closed = silent.NextClose();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closeCode, 1008);
    EXPECT_TRUE(relay.Process().WaitForLine("no_token_in_time"));
}

TEST(RelayWebSocketTest, AFloodingWebSocketPeerIsCutOffWhileAnotherMatchCarriesOn) {
    RelayServer relay(WithWebSocket({"--peer-bytes-per-second", "20000"}));
    ASSERT_TRUE(relay.Up());
    Match flooded = ConnectMatch(relay, "flooded", true, false);
    Match calm = ConnectMatch(relay, "calm", false, true);
    ASSERT_TRUE(flooded.client.Control("peerConnected"));
    ASSERT_TRUE(calm.host.Control("peerConnected"));
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 60; ++i) {
        flooded.host.Send(1, chunk);
    }
    const auto cut = flooded.host.Socket()->NextClose();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->closeCode, 1008);
    EXPECT_TRUE(flooded.client.Control("peerDisconnected"));
    EXPECT_TRUE(relay.Process().WaitForLine("over_byte_budget"));

    calm.host.Send(0, "still here");
    EXPECT_EQ(calm.client.NextGame(), std::make_pair(0, std::string("still here")));
    calm.client.Send(0, "and here");
    EXPECT_EQ(calm.host.NextGame(), std::make_pair(0, std::string("and here")));
}

}  // namespace
}  // namespace sixdice::testing
