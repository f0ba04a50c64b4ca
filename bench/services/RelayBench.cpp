// Packets through sixdice-relay over ENet and over WebSocket against a direct ENet link, in the same run:
// round-trip time of one reliable message, and how fast a burst of reliable messages gets across.
#include "services/RelayHarness.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace {

using namespace sixdice::testing;

// One end of a link, over either way in.
class End {
public:
    virtual ~End() = default;
    virtual void Send(const std::string& payload) = 0;
    // Does nothing unless overridden, so the benchmarks can call it after sending on either kind
    // of link.
    virtual void Flush() {}
    // Whether a game message arrived within `wait`.
    virtual bool Receive(std::chrono::milliseconds wait) = 0;
};

class EnetEnd final : public End {
public:
    explicit EnetEnd(std::unique_ptr<EnetTestPeer> peer) : peer_(std::move(peer)) {}
    void Send(const std::string& payload) override { peer_->Send(0, payload, true); }
    void Flush() override { peer_->Flush(); }
    // Polls in steps of up to 1 ms until a message on channel 0 turns up or the time is over;
    // other events are taken and dropped. The do-while makes a wait of 0 still poll once, which
    // Burst relies on to service the sender.
    bool Receive(std::chrono::milliseconds wait) override {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        do {
            const auto event =
                peer_->Next(wait.count() == 0 ? std::chrono::milliseconds(0) : std::chrono::milliseconds(1));
            if (event && event->type == ENET_EVENT_TYPE_RECEIVE && event->channel == 0) {
                return true;
            }
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

private:
    std::unique_ptr<EnetTestPeer> peer_;
};

class SocketEnd final : public End {
public:
    explicit SocketEnd(std::unique_ptr<WebSocketTestPeer> peer) : peer_(std::move(peer)) {}
    void Send(const std::string& payload) override { peer_->Send(0, payload); }
    // A close event counts as nothing received, so a dropped connection is not mistaken for a
    // message.
    bool Receive(std::chrono::milliseconds wait) override {
        const auto event = peer_->NextOn(0, wait);
        return event && !event->closed;
    }

private:
    std::unique_ptr<WebSocketTestPeer> peer_;
};

// The relay is declared first and so destroyed last, after both ends that talk through it. It
// stays null for a direct link.
struct Link {
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<End> a;
    std::unique_ptr<End> b;
};

Link DirectLink() {
    auto listener = std::make_unique<EnetTestPeer>();
    const int port = listener->Listen();
    auto client = std::make_unique<EnetTestPeer>();
    client->BeginConnect(port);
    // Each connect event is seen once, so the flags remember it across rounds.
    bool connectedA = false;
    bool connectedB = false;
    // The handshake needs both sides serviced, and both live on this thread, so they are polled in
    // turn. The 1 ms wait on the listener keeps the loop from spinning; 5000 rounds bound it to
    // roughly five seconds.
    for (int i = 0; i < 5000 && !(connectedA && connectedB); ++i) {
        const auto a = client->Next(std::chrono::milliseconds(0));
        connectedA = connectedA || (a && a->type == ENET_EVENT_TYPE_CONNECT);
        const auto b = listener->Next(std::chrono::milliseconds(1));
        connectedB = connectedB || (b && b->type == ENET_EVENT_TYPE_CONNECT);
    }
    Link link;
    link.a = std::make_unique<EnetEnd>(std::move(client));
    link.b = std::make_unique<EnetEnd>(std::move(listener));
    return link;
}

Link RelayLink(bool websocket) {
    Link link;
    // The byte rate per peer is set very high so that the burst measures the relay and not its
    // limit. Port 0 lets the system pick a free port, which WebSocketPort() gives back.
    link.relay = std::make_unique<RelayServer>(std::vector<std::string>{
        "--peer-bytes-per-second", "1000000000", "--websocket-listen", "127.0.0.1:0"});
    const auto created = link.relay->Create("bench");
    const auto joined = link.relay->Join(created.value("networkId", ""));
    if (websocket) {
        JoinedSocket host = JoinRelayOverWebSocket(link.relay->WebSocketPort(), created.value("token", ""));
        JoinedSocket client = JoinRelayOverWebSocket(link.relay->WebSocketPort(), joined.value("token", ""));
        // One channel 2 event is awaited on the host before the link is handed over; the
        // benchmarks themselves count messages on channel 0.
        host.peer->NextOn(2);
        link.a = std::make_unique<SocketEnd>(std::move(host.peer));
        link.b = std::make_unique<SocketEnd>(std::move(client.peer));
    } else {
        JoinedPeer host = JoinRelay(link.relay->EnetPort(), created.value("token", ""));
        JoinedPeer client = JoinRelay(link.relay->EnetPort(), joined.value("token", ""));
        host.peer->NextOf(ENET_EVENT_TYPE_RECEIVE, 2);
        client.peer->NextOf(ENET_EVENT_TYPE_RECEIVE, 2);
        link.a = std::make_unique<EnetEnd>(std::move(host.peer));
        link.b = std::make_unique<EnetEnd>(std::move(client.peer));
    }
    return link;
}

// Takes the link by value, so the ends and any relay are torn down when the run is over. The link
// is built before the timed loop starts, which keeps the connection set-up out of the figures.
void RoundTrip(benchmark::State& state, Link link) {
    const std::string payload(64, 'p');
    for (auto _ : state) {
        link.a->Send(payload);
        link.a->Flush();
        // The wait is far above a normal round trip and is there to end the run with an error
        // instead of hanging when a message does not arrive.
        if (!link.b->Receive(std::chrono::seconds(10))) {
            state.SkipWithError("lost a message");
            return;
        }
        link.b->Send(payload);
        link.b->Flush();
        if (!link.a->Receive(std::chrono::seconds(10))) {
            state.SkipWithError("lost a message");
            return;
        }
    }
    // Two messages per iteration, one each way.
    state.SetItemsProcessed(state.iterations() * 2);
}

// A burst of reliable messages one way; the receiver keeps servicing its side (ENet's acks let the sender
// on).
void Burst(benchmark::State& state, Link link) {
    const int messages = static_cast<int>(state.range(0));
    const std::string payload(100, 'b');
    for (auto _ : state) {
        int received = 0;
        int sent = 0;
        while (received < messages) {
            // At most 32 messages go out per round, so sending alternates with servicing both
            // ends. With 2000 messages that makes at least 63 rounds, the last sending 16.
            for (int i = 0; i < 32 && sent < messages; ++i, ++sent) {
                link.a->Send(payload);
            }
            link.a->Flush();
            // Nothing is sent towards a during a burst, so the result is ignored; the call is
            // there to let a handle incoming traffic such as acks.
            link.a->Receive(std::chrono::milliseconds(0));
            // Drains b until 1 ms passes without a message. That closing wait is part of the
            // measured time of each round.
            while (link.b->Receive(std::chrono::milliseconds(1))) {
                ++received;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * messages);
}

void BM_DirectRoundTrip(benchmark::State& state) {
    RoundTrip(state, DirectLink());
}
void BM_RelayRoundTrip(benchmark::State& state) {
    RoundTrip(state, RelayLink(false));
}
void BM_RelayWebSocketRoundTrip(benchmark::State& state) {
    RoundTrip(state, RelayLink(true));
}
void BM_DirectBurst(benchmark::State& state) {
    Burst(state, DirectLink());
}
void BM_RelayBurst(benchmark::State& state) {
    Burst(state, RelayLink(false));
}
void BM_RelayWebSocketBurst(benchmark::State& state) {
    Burst(state, RelayLink(true));
}

// Wall-clock time is used because a link's cost is largely waiting, which the CPU time of this
// thread would not show.
BENCHMARK(BM_DirectRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayWebSocketRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectBurst)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayBurst)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayWebSocketBurst)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
