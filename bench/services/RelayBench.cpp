// Packets through sixdice-relay against a direct ENet link, in the same run: round-trip time of one
// reliable packet, and how fast a burst of reliable packets gets across.
#include "services/RelayHarness.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace {

using namespace sixdice::testing;

// Two connected endpoints: either a listening peer and a client, or two relay peers of one match.
struct Link {
    // Null for a direct link. Declared first so that it is destroyed last, after both peers.
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<EnetTestPeer> a;
    std::unique_ptr<EnetTestPeer> b;
};

Link DirectLink() {
    Link link;
    link.b = std::make_unique<EnetTestPeer>();
    // The listener comes first because its port is what the other end connects to.
    const int port = link.b->Listen();
    link.a = std::make_unique<EnetTestPeer>();
    link.a->BeginConnect(port);
    bool connectedA = false;
    bool connectedB = false;
    // Both ends share this thread and ENet makes progress only when a host is serviced, so they
    // take turns. The flags keep their value once set, as each connect event is seen just once.
    // With up to 1 ms of waiting per round, 5000 rounds take about five seconds at most.
    for (int i = 0; i < 5000 && !(connectedA && connectedB); ++i) {
        const auto a = link.a->Next(std::chrono::milliseconds(0));
        connectedA = connectedA || (a && a->type == ENET_EVENT_TYPE_CONNECT);
        const auto b = link.b->Next(std::chrono::milliseconds(1));
        connectedB = connectedB || (b && b->type == ENET_EVENT_TYPE_CONNECT);
    }
    return link;
}

Link RelayLink() {
    Link link;
    // The high byte rate keeps the relay's own limit from deciding the result of the burst.
    link.relay =
        std::make_unique<RelayServer>(std::vector<std::string>{"--peer-bytes-per-second", "1000000000"});
    const auto created = link.relay->Create("bench");
    // Joining needs the id from Create's reply; each reply then supplies the token for one peer.
    const auto joined = link.relay->Join(created.value("networkId", ""));
    JoinedPeer host = JoinRelay(link.relay->EnetPort(), created.value("token", ""));
    JoinedPeer client = JoinRelay(link.relay->EnetPort(), joined.value("token", ""));
    link.a = std::move(host.peer);
    link.b = std::move(client.peer);
    // Takes a message off each peer before measuring: Burst counts every receive event, so one
    // left over would pass for a packet of the burst.
    link.a->NextOf(ENET_EVENT_TYPE_RECEIVE, 2);
    link.b->NextOf(ENET_EVENT_TYPE_RECEIVE, 2);
    return link;
}

// Takes the link by value, so both ends are closed when the benchmark returns.
void RoundTrip(benchmark::State& state, Link link) {
    const std::string payload(64, 'p');
    for (auto _ : state) {
        link.a->Send(0, payload, true);
        // Sends the packet now instead of at the next servicing, which would add to the measured
        // time.
        link.a->Flush();
        if (!link.b->NextOf(ENET_EVENT_TYPE_RECEIVE, 0)) {
            state.SkipWithError("lost a packet");
            return;
        }
        link.b->Send(0, payload, true);
        link.b->Flush();
        if (!link.a->NextOf(ENET_EVENT_TYPE_RECEIVE, 0)) {
            state.SkipWithError("lost a packet");
            return;
        }
    }
    // Two packets per iteration, one each way.
    state.SetItemsProcessed(state.iterations() * 2);
}

// A burst of reliable packets one way; the receiver keeps servicing its side (its acks let the sender go on).
void Burst(benchmark::State& state, Link link) {
    const int packets = static_cast<int>(state.range(0));
    const std::string payload(100, 'b');
    for (auto _ : state) {
        int received = 0;
        int sent = 0;
        while (received < packets) {
            // Sends at most 32 packets before the receiver gets its turn: 2000 packets take 62
            // full batches and one of 16.
            for (int i = 0; i < 32 && sent < packets; ++i, ++sent) {
                link.a->Send(0, payload, true);
            }
            link.a->Flush();
            // Services the sender, so that it takes in acknowledgements and resends what was lost;
            // the event itself is not needed.
            link.a->Next(std::chrono::milliseconds(0));
            // Empties the receiver until 1 ms passes without an event.
            while (const auto event = link.b->Next(std::chrono::milliseconds(1))) {
                received += event->type == ENET_EVENT_TYPE_RECEIVE ? 1 : 0;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * packets);
}

void BM_DirectRoundTrip(benchmark::State& state) {
    RoundTrip(state, DirectLink());
}
void BM_RelayRoundTrip(benchmark::State& state) {
    RoundTrip(state, RelayLink());
}
void BM_DirectBurst(benchmark::State& state) {
    Burst(state, DirectLink());
}
void BM_RelayBurst(benchmark::State& state) {
    Burst(state, RelayLink());
}

// Real time, because waiting for the other end costs this thread hardly any CPU time.
BENCHMARK(BM_DirectRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectBurst)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayBurst)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
